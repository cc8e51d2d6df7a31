#pragma once
// Shared test support: a fresh environment per test, with its app folders in a temp directory.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace tavemo::test {

// Installs a fresh environment for its lifetime: app folders in a new temp directory, a manual
// clock (unless asked for the system's), the real file system (unless given another) and no
// shared object yet (preferences, store, user, application, HTTP client ...). On destruction
// every shared object is dropped, the environment before is current again and the folder is
// removed. Scopes nest: an inner one is a second installation with folders of its own.
class TestEnvironment {
 public:
  struct Options {
    bool systemClock = false;
    std::shared_ptr<platform::FileSystem> fileSystem = nullptr;  // empty: the real one
    bool ownResources = false;  // resources in an empty "resources" folder under the root
  };

  TestEnvironment();
  explicit TestEnvironment(Options options);
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  platform::Environment& environment() { return *environment_; }
  const platform::AppFolders& folders() const { return folders_; }
  std::filesystem::path root() const { return folders_.root; }
  // The manual clock (the test fails when the scope runs on the system clock).
  platform::ManualClock& clock();

  // As a process restart would: drops every shared object, so the next use reads the files
  // again. Folders, clock and file system stay.
  void restart();

 private:
  platform::AppFolders folders_;
  std::shared_ptr<platform::ManualClock> clock_;
  std::shared_ptr<platform::Environment> environment_;
  std::shared_ptr<platform::Environment> previous_;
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
