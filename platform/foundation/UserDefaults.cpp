#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Environment.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The environment's standard store, replaced when the folders change.
struct StandardSlot {
  std::mutex mutex;
  std::shared_ptr<UserDefaults> store;
};

json toJson(const UserDefaults::Value& value) {
  if (auto s = std::get_if<std::string>(&value)) return *s;
  if (auto b = std::get_if<bool>(&value)) return *b;
  if (auto i = std::get_if<std::int64_t>(&value)) return *i;
  if (auto d = std::get_if<double>(&value)) return *d;
  auto t = std::get<TimePoint>(value);
  double seconds = std::chrono::duration<double>(t.time_since_epoch()).count();
  return json{{"date", seconds}};
}

std::optional<UserDefaults::Value> fromJson(const json& j) {
  if (j.is_string()) return UserDefaults::Value(j.get<std::string>());
  if (j.is_boolean()) return UserDefaults::Value(j.get<bool>());
  if (j.is_number_integer()) return UserDefaults::Value(j.get<std::int64_t>());
  if (j.is_number_float()) return UserDefaults::Value(j.get<double>());
  if (j.is_object() && j.contains("date") && j["date"].is_number())
    return UserDefaults::Value(TimePoint(secondsToDuration(j["date"].get<double>())));
  return std::nullopt;
}
}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  Environment& env = Environment::current();
  fs::path file = env.folders().preferences / "tavemo.defaults.json";
  auto slot = env.object<StandardSlot>();
  std::lock_guard<std::mutex> lock(slot->mutex);
  if (!slot->store || slot->store->file() != file) slot->store = std::make_shared<UserDefaults>(file);
  return slot->store;
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { load(); }

void UserDefaults::load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream buffer;
  buffer << in.rdbuf();
  json doc = json::parse(buffer.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    // Keep the unreadable file aside rather than overwrite it at the next write.
    std::error_code ec;
    fs::rename(file_, fs::path(file_.string() + ".corrupt"), ec);
    return;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (auto v = fromJson(it.value())) values_[it.key()] = *v;
}

std::optional<UserDefaults::Value> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return std::nullopt;
  if (auto s = std::get_if<std::string>(&*v)) return *s;
  if (auto b = std::get_if<bool>(&*v)) return std::string(*b ? "1" : "0");
  if (auto i = std::get_if<std::int64_t>(&*v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&*v)) {
    std::ostringstream out;
    out << *d;
    return out.str();
  }
  return std::nullopt;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return false;
  if (auto b = std::get_if<bool>(&*v)) return *b;
  if (auto i = std::get_if<std::int64_t>(&*v)) return *i != 0;
  if (auto d = std::get_if<double>(&*v)) return *d != 0;
  if (auto s = std::get_if<std::string>(&*v)) {
    const std::string& t = *s;
    if (t.empty()) return false;
    char c = t[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
  }
  return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return 0;
  if (auto b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
  if (auto i = std::get_if<std::int64_t>(&*v)) return *i;
  if (auto d = std::get_if<double>(&*v)) return static_cast<std::int64_t>(*d);
  if (auto s = std::get_if<std::string>(&*v)) return std::strtoll(s->c_str(), nullptr, 10);
  return 0;
}

std::optional<TimePoint> UserDefaults::dateForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return std::nullopt;
  if (auto t = std::get_if<TimePoint>(&*v)) return *t;
  return std::nullopt;
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_[key] = value;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_.erase(key);
}

bool UserDefaults::synchronize() {
  if (failWrites_) return false;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    json doc = json::object();
    for (const auto& [k, v] : values_) doc[k] = toJson(v);
    text = doc.dump(1, '\t', false, json::error_handler_t::replace);
  }
  return writeFileAtomically(file_, text);
}

}  // namespace platform
