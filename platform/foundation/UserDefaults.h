#pragma once
// The preference store: typed values by key, kept in memory and written to disk by
// synchronize(), which replaces the file atomically and answers false when it cannot.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Clock.h"

namespace platform {

class UserDefaults {
 public:
  using Value = std::variant<std::string, bool, std::int64_t, double, TimePoint>;

  // The store of the current environment's folders; a new one when they change.
  static std::shared_ptr<UserDefaults> standard();

  explicit UserDefaults(std::filesystem::path file);

  std::optional<Value> objectForKey(const std::string& key) const;
  // Text values as they are, numbers as decimal text, booleans "1"/"0"; nothing when absent or a date.
  std::optional<std::string> stringForKey(const std::string& key) const;
  // Text "YES"/"yes"/"true"/"1" (or any non-zero number) counts as true.
  bool boolForKey(const std::string& key) const;
  std::int64_t integerForKey(const std::string& key) const;
  std::optional<TimePoint> dateForKey(const std::string& key) const;

  void setObject(const Value& value, const std::string& key);
  void setString(const std::string& value, const std::string& key) { setObject(Value(value), key); }
  void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
  void setInteger(std::int64_t value, const std::string& key) { setObject(Value(value), key); }
  void setDate(TimePoint value, const std::string& key) { setObject(Value(value), key); }
  void removeObjectForKey(const std::string& key);

  // Writes every value to disk: temp file, flush, rename. False when it could not.
  bool synchronize();

  const std::filesystem::path& file() const { return file_; }
  // Test hook: synchronize() fails while set.
  void setFailWritesForTesting(bool fail) { failWrites_ = fail; }

 private:
  void load();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
  std::atomic<bool> failWrites_{false};
};

}  // namespace platform
