#include "tests/support/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "platform/foundation/Analytics.h"
#include "platform/foundation/UserDefaults.h"
#include "account/User.h"
#include "constitution/Disease.h"
#include "store/dao.h"

namespace tavemo::test {

namespace fs = std::filesystem;

namespace {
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

TempAppFolder::TempAppFolder() : folders_(platform::AppFolders::at(uniqueTempDir())) {
  folders_.create();
  platform::AppFolders::setCurrent(folders_);
  platform::UserDefaults::resetStandard();
  dao::resetInstanceForTesting();
  User::resetInstanceForTesting();
  Disease::resetForTesting();
  platform::Analytics::shared().clear();
}

TempAppFolder::~TempAppFolder() {
  dao::resetInstanceForTesting();
  User::resetInstanceForTesting();
  Disease::resetForTesting();
  platform::UserDefaults::resetStandard();
  std::error_code ec;
  // Permissions changed by a test must not stop the cleanup.
  fs::permissions(folders_.root, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(folders_.root, ec); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(folders_.root, ec);
}

ManualClockScope::ManualClockScope() : clock_(std::make_shared<platform::ManualClock>()) {
  platform::Clock::setCurrent(clock_);
}

ManualClockScope::~ManualClockScope() { platform::Clock::setCurrent(nullptr); }

TimeZoneScope::TimeZoneScope(const char* zone) {
  const char* old = std::getenv("TZ");
  had_ = old != nullptr;
  if (had_) saved_ = old;
  setenv("TZ", zone, 1);
  tzset();
}

TimeZoneScope::~TimeZoneScope() {
  if (had_) setenv("TZ", saved_.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace tavemo::test
