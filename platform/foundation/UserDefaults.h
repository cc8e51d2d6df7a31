#pragma once
// The preference store: typed values by key, kept in memory and written to disk by
// synchronize(), which replaces the file atomically and answers false when it cannot.
// Changes not synchronised reach the disk by themselves shortly after (on the run loop), at
// the application's termination and when the store goes away.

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

class FileSystem;

class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  using Value = std::variant<std::string, bool, std::int64_t, double, TimePoint>;

  // Changes reach the disk by themselves this long after the first unsaved one (coalesced).
  static constexpr double kAutosaveDelay = 1.0;

  // The store of the current environment's folders; a new one when they change.
  static std::shared_ptr<UserDefaults> standard();
  // Writes the standard store's unsaved changes, if it was ever used (termination, exit).
  static void synchronizeStandard();

  // Reads `file` through the current environment's file system. An unreadable file is kept
  // aside under a name of its own (".corrupt", ".corrupt.1", ...) and the store starts from
  // what could be read of it.
  explicit UserDefaults(std::filesystem::path file);
  // Unsaved changes are written on the way out.
  ~UserDefaults();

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

  // Writes every value to disk: a temp file of its own, synced, renamed into place. False
  // when it could not (the old file stays, and the changes count as unsaved). Safe from any
  // thread: concurrent calls are serialised, and each writes a snapshot at least as new as
  // the one before it; a call whose changes a concurrent write already took writes nothing.
  bool synchronize();
  bool hasUnsavedChanges() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void setAside(const std::string& reason);
  void changed();

  std::filesystem::path file_;
  std::shared_ptr<FileSystem> files_;  // of the environment it was made in
  mutable std::mutex mutex_;           // values_, changes_, autosaveScheduled_
  std::mutex writeMutex_;              // one synchronisation at a time
  std::map<std::string, Value> values_;
  std::uint64_t changes_ = 0;          // counts edits
  std::uint64_t savedChanges_ = 0;     // the count the file on disk reflects
  bool autosaveScheduled_ = false;
};

}  // namespace platform
