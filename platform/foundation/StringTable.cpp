/*
 * Serves texts by key from a JSON file parsed once into a map. localizedString goes through
 * shared(), which keeps one table per environment and builds it on first use, then looks the key
 * up in memory. formatText uses no table: it fills in a string the caller already holds.
 */
#include "platform/foundation/StringTable.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
struct SharedTables {
  std::mutex mutex;
  std::unique_ptr<StringTable> table;
  // Tables are not freed while their environment lives: references handed out stay valid.
  std::vector<std::unique_ptr<StringTable>> retired;
};
}  // namespace

fs::path StringTable::defaultFile() { return AppFolders::current().resources / "strings" / "zh-Hans.json"; }

StringTable& StringTable::shared() {
  fs::path file = defaultFile();
  auto shared = Environment::current().object<SharedTables>();
  // Held while the table is built, so concurrent first calls load the file once. Lookups later
  // need no lock because a table's texts don't change after construction.
  std::lock_guard<std::mutex> lock(shared->mutex);
  // Only a different path causes a reload; a failed load is kept and not retried.
  if (!shared->table || shared->table->file() != file) {
    if (shared->table) shared->retired.push_back(std::move(shared->table));
    shared->table = std::make_unique<StringTable>(file);
  }
  return *shared->table;
}

StringTable::StringTable(const fs::path& file) : file_(file) {
  std::error_code ec;
  auto text = FileSystem::current().read(file, kResourceFileLimit, ec);
  if (!text) return;
  auto json = parseBoundedJson(*text);
  if (!json || !json->is_object()) return;
  // Entries that are not strings are skipped without failing the load.
  for (auto it = json->begin(); it != json->end(); ++it)
    if (it->is_string()) texts_[it.key()] = it->get<std::string>();
  loaded_ = true;
}

std::string StringTable::text(const std::string& key) const {
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}

bool StringTable::contains(const std::string& key) const { return texts_.count(key) != 0; }

std::string localizedString(const std::string& key) { return StringTable::shared().text(key); }

std::string formatText(std::string_view format, const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '@') {
        if (next < arguments.size()) out += arguments[next];
        ++next;
        ++i;
        continue;
      }
      // Consuming both characters keeps the second from starting a placeholder: "%%@" gives "%@".
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    // Other sequences, such as "%d" or a final "%", are copied unchanged.
    out += format[i];
  }
  return out;
}

}  // namespace platform
