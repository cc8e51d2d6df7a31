#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json toJson(const UserDefaults::Value& value) {
  if (auto s = std::get_if<std::string>(&value)) return *s;
  if (auto b = std::get_if<bool>(&value)) return *b;
  if (auto i = std::get_if<std::int64_t>(&value)) return *i;
  if (auto d = std::get_if<double>(&value)) return *d;
  auto t = std::get<TimePoint>(value);
  double seconds = std::chrono::duration<double>(t.time_since_epoch()).count();
  return json{{"date", seconds}};
}

// Instants the clock can hold: about ±292 years around 1970 with nanosecond ticks.
bool isRepresentableDate(double seconds) {
  using Limit = std::chrono::duration<double>;
  constexpr double kMax = std::chrono::duration_cast<Limit>(TimePoint::duration::max()).count();
  return std::isfinite(seconds) && std::fabs(seconds) < kMax * 0.999;
}

std::optional<UserDefaults::Value> fromJson(const json& j) {
  if (j.is_string()) return UserDefaults::Value(j.get<std::string>());
  if (j.is_boolean()) return UserDefaults::Value(j.get<bool>());
  if (j.is_number_integer()) return UserDefaults::Value(j.get<std::int64_t>());
  if (j.is_number_float()) return UserDefaults::Value(j.get<double>());
  if (j.is_object() && j.contains("date") && j["date"].is_number()) {
    double seconds = j["date"].get<double>();
    if (!isRepresentableDate(seconds)) return std::nullopt;  // not a date this store can hold
    return UserDefaults::Value(TimePoint(secondsToDuration(seconds)));
  }
  return std::nullopt;
}

// The text with every byte that is not valid UTF-8 replaced by U+FFFD; nothing when it was valid.
std::optional<std::string> withValidUtf8(std::string_view text) {
  std::string out;
  bool replaced = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = validUtf8SequenceLength(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      replaced = true;
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  if (!replaced) return std::nullopt;
  return out;
}

// Set-aside copies are never replaced: at most this many numbered names are tried.
constexpr int kMaxSetAsideCopies = 1000;

// The standard store of an environment, replaced when the folders change.
struct StandardSlot {
  std::mutex mutex;
  std::shared_ptr<UserDefaults> store;
};
}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  Environment& env = Environment::current();
  fs::path file = env.folders().preferences / "tavemo.defaults.json";
  auto slot = env.object<StandardSlot>();
  std::lock_guard<std::mutex> lock(slot->mutex);
  if (!slot->store || slot->store->file() != file) {
    if (slot->store) slot->store->synchronize();  // the store of the folders left behind
    slot->store = std::make_shared<UserDefaults>(file);
  }
  return slot->store;
}

void UserDefaults::synchronizeStandard() {
  auto slot = Environment::current().find<StandardSlot>();
  if (!slot) return;
  std::shared_ptr<UserDefaults> store;
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    store = slot->store;
  }
  if (store && store->hasUnsavedChanges()) store->synchronize();
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)), files_(Environment::current().fileSystem()) {
  load();
}

UserDefaults::~UserDefaults() {
  if (hasUnsavedChanges()) synchronize();
}

void UserDefaults::load() {
  std::error_code ec;
  if (!files_->exists(file_)) return;
  auto text = files_->read(file_, kSmallFileLimit, ec);
  if (!text) {
    // Kept aside rather than overwritten by the next write: it may still hold the login.
    setAside(ec.message());
    return;
  }
  std::optional<json> doc = parseBoundedJson(*text);
  if (!doc) {
    // A stray byte that is not UTF-8 costs only that text, not every key in the file.
    if (auto repaired = withValidUtf8(*text)) {
      doc = parseBoundedJson(*repaired);
      if (doc && doc->is_object()) {
        setAside("not UTF-8");
        ++changes_;  // the repaired values go to the disk at the next synchronisation
      }
    }
  }
  if (!doc || !doc->is_object()) {
    setAside("not a JSON object");
    return;
  }
  for (auto it = doc->begin(); it != doc->end(); ++it)
    if (auto v = fromJson(it.value())) values_[it.key()] = *v;
}

// Moves the file to the first free name of ".corrupt", ".corrupt.1", ...; a name already
// taken is never reused, so every copy set aside stays.
void UserDefaults::setAside(const std::string& reason) {
  std::fprintf(stderr, "tavemo: preferences %s set aside: %s\n", file_.c_str(), reason.c_str());
  for (int n = 0; n < kMaxSetAsideCopies; ++n) {
    fs::path aside = file_.string() + ".corrupt" + (n == 0 ? std::string() : "." + std::to_string(n));
    std::error_code ec;
    if (files_->link(file_, aside, ec)) {
      files_->remove(file_, ec);
      return;
    }
    if (ec == std::errc::file_exists) continue;
    // No hard links here: a rename onto a name seen free is the next best thing.
    if (!files_->exists(aside)) {
      files_->rename(file_, aside, ec);
      return;
    }
  }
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
  if (auto d = std::get_if<double>(&*v)) {
    // Saturated: a number beyond the integers (or not a number) must not convert undefined.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::isnan(*d)) return 0;
    if (*d >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (*d < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    values_[key] = value;
  }
  changed();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(key);
  }
  changed();
}

// Counts the edit and makes sure one synchronisation is on its way (several edits, one write).
void UserDefaults::changed() {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++changes_;
    schedule = !autosaveScheduled_;
    autosaveScheduled_ = true;
  }
  std::weak_ptr<UserDefaults> weak = weak_from_this();
  if (!schedule) return;
  if (weak.expired()) {
    // Not shared (a store on the stack): it saves when it goes away.
    std::lock_guard<std::mutex> lock(mutex_);
    autosaveScheduled_ = false;
    return;
  }
  RunLoop::main().performAfter(kAutosaveDelay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->autosaveScheduled_ = false;
    }
    if (self->hasUnsavedChanges()) self->synchronize();
  });
}

bool UserDefaults::hasUnsavedChanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_ != savedChanges_;
}

bool UserDefaults::synchronize() {
  std::uint64_t wanted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wanted = changes_;
  }
  std::lock_guard<std::mutex> writing(writeMutex_);
  std::string text;
  std::uint64_t snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A write that ended while this one waited may already hold every change it was for.
    if (savedChanges_ >= wanted) return true;
    snapshot = changes_;
    json doc = json::object();
    for (const auto& [k, v] : values_) doc[k] = toJson(v);
    text = doc.dump(1, '\t', false, json::error_handler_t::replace);
  }
  std::error_code ec;
  // Private: the file holds the login and the user's counters.
  if (!writeFileAtomically(*files_, file_, text, FileAccess::OwnerOnly, ec)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  savedChanges_ = std::max(savedChanges_, snapshot);
  return true;
}

}  // namespace platform
