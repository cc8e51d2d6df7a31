// tavemo-cli merge / upload-fields: the account download merge and the upload collection
// run by the app's own code on a database file.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "account/DataTransmitter.h"
#include "account/DataUploadAllOperation.h"
#include "platform/foundation/FileSystem.h"
#include "shopping/Todo.h"
#include "store/dao.h"
#include "tools/cli/CliCommand.h"

namespace tavemo::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMergeUsage =
    "merge --db FILE --method tavemo.kx.login|tavemo.kx.register|tavemo.kx.mydata ANSWER.json";
constexpr const char* kFieldsUsage = "upload-fields --db FILE --uid U";

// Prints its own message on failure, so callers only have to return the exit code.
bool isFile(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return true;
  std::fprintf(stderr, "tavemo-cli: no such file: %s\n", path.c_str());
  return false;
}

int merge(const Args& args) {
  std::string db = flagValue(args, "--db"), method = flagValue(args, "--method");
  std::string answer = args.size() == 5 ? args.back() : std::string();
  bool known = method == DataTransmitter::kLogin || method == DataTransmitter::kRegister ||
               method == DataTransmitter::kMyData;
  if (db.empty() || !known || answer.empty() || answer.starts_with("--")) {
    std::fprintf(stderr, "usage: tavemo-cli %s\n", kMergeUsage);
    return 2;
  }
  if (!isFile(db) || !isFile(answer)) return 1;
  // The tool's own process: the real files. A file that cannot be read is merged as an empty answer.
  std::error_code ec;
  std::string body = platform::FileSystem::real()->read(answer, platform::kResourceFileLimit, ec).value_or("");
  auto transmitter = std::make_shared<DataTransmitter>(std::map<std::string, std::string>{}, std::make_shared<dao>(db));
  DataTransmitter::Result result = transmitter->mergeAnswer(method, body);
  Json out = {{"callback", result.finished ? "downloadFinished" : "downloadFailed"},
              {"map", result.map ? *result.map : Json()}};
  std::printf("%s\n", jsonText(out).c_str());
  return 0;
}

int uploadFields(const Args& args) {
  std::string db = flagValue(args, "--db"), uid = flagValue(args, "--uid");
  if (db.empty() || uid.empty() || args.size() != 4) {
    std::fprintf(stderr, "usage: tavemo-cli %s\n", kFieldsUsage);
    return 2;
  }
  if (!isFile(db)) return 1;
  registerTodoUpload();  // as the app does at start
  DataUploadAllOperation operation(uid, "", db);
  for (const auto& [name, value] : operation.collectFields()) std::printf("%s\t%s\n", name.c_str(), value.c_str());
  return 0;
}

CommandRegistrar mergeCommand("merge", kMergeUsage, merge);
CommandRegistrar fieldsCommand("upload-fields", kFieldsUsage, uploadFields);

}  // namespace
}  // namespace tavemo::cli
