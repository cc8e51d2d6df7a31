/*
 * Gives a test its own installed environment over a new temp directory, and undoes both when the
 * scope ends. The constructor settles the folders first, then the clock, then installs the
 * environment and remembers the one it replaced; the destructor goes back in the reverse
 * direction. The time zone scope follows the same save and restore pattern for TZ, and two helpers
 * read and write whole files.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

namespace tavemo::test {

namespace fs = std::filesystem;

namespace {
// The process id keeps parallel test processes apart and the counter keeps scopes within one
// process apart; the random part helps when an id is used again beside a leftover folder.
fs::path uniqueTempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() /
                 ("tavemo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(rd() % 100000));
  fs::create_directories(dir);
  return dir;
}
}  // namespace

TestEnvironment::TestEnvironment() : TestEnvironment(Options{}) {}

TestEnvironment::TestEnvironment(Options options)
    : folders_(platform::AppFolders::at(uniqueTempDir())) {
  if (options.ownResources) {
    // Redirected before the environment is built from folders_, so that it is given the new path.
    folders_.resources = folders_.root / "resources";
    fs::create_directories(folders_.resources);
  }
  folders_.create();
  std::shared_ptr<platform::Clock> clock;
  // On the system clock both pointers stay null, and clock() tells the case by that.
  if (!options.systemClock) clock = clock_ = std::make_shared<platform::ManualClock>();
  environment_ = std::make_shared<platform::Environment>(folders_, clock, options.fileSystem);
  previous_ = platform::Environment::install(environment_);
}

TestEnvironment::~TestEnvironment() {
  // Dropped while still current, so what their destructors post or ask for stays in this one.
  environment_->dropObjects();
  platform::Environment::install(previous_);
  environment_.reset();
  std::error_code ec;
  // Permissions changed by a test must not stop the cleanup.
  fs::permissions(folders_.root, fs::perms::owner_all, fs::perm_options::add, ec);
  // A folder gets its permissions back before the iterator steps into it, so one that a test had
  // locked can be entered.
  for (auto it = fs::recursive_directory_iterator(folders_.root, ec); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(folders_.root, ec);
}

platform::ManualClock& TestEnvironment::clock() {
  // ADD_FAILURE does not stop the test, so there must be a clock to return a reference to.
  static platform::ManualClock unused;
  if (!clock_) {
    ADD_FAILURE() << "this test environment runs on the system clock";
    return unused;
  }
  return *clock_;
}

void TestEnvironment::restart() { environment_->dropObjects(); }

TimeZoneScope::TimeZoneScope(const char* zone) {
  const char* old = std::getenv("TZ");
  had_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv. had_ keeps an unset TZ
  // apart from an empty one.
  if (had_) saved_ = old;
  setenv("TZ", zone, 1);
  tzset();
}

TimeZoneScope::~TimeZoneScope() {
  if (had_) setenv("TZ", saved_.c_str(), 1);
  else unsetenv("TZ");
  // Makes the C library take up the restored zone, since changing the variable alone need not
  // reach its time functions.
  tzset();
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Opening this way empties an existing file, so the text replaces the old content.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace tavemo::test
