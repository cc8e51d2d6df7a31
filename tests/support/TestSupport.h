#pragma once
// Shared test fixtures: a fresh app folder in a temp directory per test.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"

namespace tavemo::test {

// Roots the app's folders in a new temp directory for the lifetime of the object and
// forgets the shared preference store, database instance and analytics records.
class TempAppFolder {
 public:
  TempAppFolder();
  ~TempAppFolder();
  const platform::AppFolders& folders() const { return folders_; }
  std::filesystem::path root() const { return folders_.root; }

 private:
  platform::AppFolders folders_;
};

// Installs a manual clock for the lifetime of the object.
class ManualClockScope {
 public:
  ManualClockScope();
  ~ManualClockScope();
  platform::ManualClock& clock() { return *clock_; }

 private:
  std::shared_ptr<platform::ManualClock> clock_;
};

// Sets the device's time zone (TZ) for the lifetime of the object.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone);
  ~TimeZoneScope();

 private:
  std::string saved_;
  bool had_ = false;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& text);

}  // namespace tavemo::test
