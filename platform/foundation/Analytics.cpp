/*
 * Turns events, errors and user traits into records and sends each one through add, which appends
 * it to a list in memory and, as one JSON line, to a file in the caches folder. One mutex guards
 * the list, the start flag and the remembered file path. add holds it across the file write too,
 * so lines written through this object follow the order of the list. The query methods hand out
 * copies made under the same mutex, and clear empties the list but leaves the file as it is.
 */
#include "platform/foundation/Analytics.h"

#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace platform {

namespace {
const char* kindName(AnalyticsRecord::Kind kind) {
  switch (kind) {
    case AnalyticsRecord::Kind::Event: return "event";
    case AnalyticsRecord::Kind::Error: return "error";
    case AnalyticsRecord::Kind::UserAge: return "age";
    case AnalyticsRecord::Kind::UserGender: return "gender";
  }
  // Reached only with a value outside the four kinds; the switch has no default, so compilers can
  // warn about a kind without a case.
  return "event";
}
// Keeps the in-memory list bounded in a long-running app.
constexpr std::size_t kMaxRecords = 10000;
}  // namespace

Analytics& Analytics::shared() { return Environment::current().analytics(); }

void Analytics::start(const std::string& applicationKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  started_ = !applicationKey.empty();
}

bool Analytics::isStarted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

void Analytics::logEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
  AnalyticsRecord r;
  r.kind = AnalyticsRecord::Kind::Event;
  r.name = name;
  r.parameters = parameters;
  add(std::move(r));
}

void Analytics::logError(const std::string& identifier, const std::string& message,
                         const std::optional<std::string>& exception) {
  AnalyticsRecord r;
  r.kind = AnalyticsRecord::Kind::Error;
  r.name = identifier;
  r.message = message;
  r.exception = exception;
  add(std::move(r));
}

void Analytics::setUserAge(int age) {
  AnalyticsRecord r;
  r.kind = AnalyticsRecord::Kind::UserAge;
  // The value travels in the name field, so age 30 is logged with kind "age" and name "30".
  r.name = std::to_string(age);
  add(std::move(r));
}

void Analytics::setUserGender(const std::string& gender) {
  AnalyticsRecord r;
  r.kind = AnalyticsRecord::Kind::UserGender;
  r.name = gender;
  add(std::move(r));
}

void Analytics::add(AnalyticsRecord record) {
  // Built before the record is moved into the list, and before the lock is taken, since it needs
  // only the argument.
  nlohmann::json line = {
      {"time", std::chrono::duration<double>(Clock::currentTime().time_since_epoch()).count()},
      {"kind", kindName(record.kind)},
      {"name", record.name}};
  if (!record.parameters.empty()) line["parameters"] = record.parameters;
  if (record.kind == AnalyticsRecord::Kind::Error) line["message"] = record.message;
  if (record.exception) line["exception"] = *record.exception;

  // Bytes that are not valid UTF-8 become U+FFFD, where the default handler would throw. Line
  // breaks inside strings are escaped, so a record stays on one line.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  // Dropping the oldest half at once spares shifting the list on every add: at 10000 records 5000
  // go, and the new one makes 5001.
  if (records_.size() >= kMaxRecords) records_.erase(records_.begin(), records_.begin() + kMaxRecords / 2);
  records_.push_back(std::move(record));
  // Reporting must never fail the caller: a folder or a disk that cannot be written is skipped.
  std::error_code ec;
  auto dir = AppFolders::current().caches / "analytics";
  auto& files = FileSystem::current();
  if (!files.createDirectories(dir, ec)) return;
  auto file = dir / "events.jsonl";
  // What the person did is theirs alone, also in a file an earlier version made.
  if (file != privateFile_ && makeFilePrivate(files, file, ec)) privateFile_ = file;
  if (auto out = files.openForWriting(file, FileSystem::WriteMode::Append, FileAccess::OwnerOnly, ec)) {
    out->write(text, ec);
    out->close(ec);
  }
}

std::vector<AnalyticsRecord> Analytics::records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

std::vector<AnalyticsRecord> Analytics::errors(const std::string& identifier) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<AnalyticsRecord> out;
  for (const auto& r : records_)
    if (r.kind == AnalyticsRecord::Kind::Error && r.name == identifier) out.push_back(r);
  return out;
}

std::vector<AnalyticsRecord> Analytics::events(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<AnalyticsRecord> out;
  for (const auto& r : records_)
    if (r.kind == AnalyticsRecord::Kind::Event && r.name == name) out.push_back(r);
  return out;
}

void Analytics::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.clear();
}

}  // namespace platform
