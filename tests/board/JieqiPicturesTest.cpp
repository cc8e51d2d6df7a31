// Solar-term picture downloads from the local server's image host into "solarterm".

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <memory>
#include <vector>

#include "board/Date.h"
#include "net/Settings.h"
#include "platform/foundation/RunLoop.h"
#include "server/LocalServer.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;
namespace fs = std::filesystem;

namespace {

// Keeps one entry per call in order of arrival, so repeated calls for the same term stay visible.
struct Recorder : JieqiPicDownloaderDelegate {
  void didDownloadPicForJieqiID(const std::string& jieqiID) override { ids.push_back(jieqiID); }
  std::vector<std::string> ids;
};

// One server for the suite: stopping it waits out its keep-alive connections.
class JieqiPicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps runs at the same time apart; the removal below clears what an earlier
    // process with the same id may have left.
    serverRoot = fs::temp_directory_path() / ("tavemo-jieqi-pictures-" + std::to_string(::getpid()));
    fs::remove_all(serverRoot);
    // The host answers any year's name with the picture of the term.
    test::writeFile(serverRoot / "content/m/kx/solarterm/7.jpg", std::string(1500, 'a'));
    // The two densities differ in letter and length, so a swapped or shortened file shows up in
    // the comparison.
    test::writeFile(serverRoot / "content/m/kx/solarterm/7@2x.jpg", std::string(3000, 'b'));
    server::LocalServer::Options options;
    options.dataDir = serverRoot / "data";
    options.contentDir = serverRoot / "content";
    server = new server::LocalServer(options);
    std::string error;
    if (!server->start(error)) ADD_FAILURE() << error;
  }
  static void TearDownTestSuite() {
    // The server goes first because its data and content folders are removed next. The error code
    // keeps a failed removal from throwing.
    delete server;
    std::error_code ec;
    fs::remove_all(serverRoot, ec);
  }

  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) savedZone = zone;
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // Fixes the year that the picture names start with: 2014 and term 7 give "20147.jpg". It must
    // follow the zone change, since parseDay works in local time.
    env.clock().set(*parseDay("20140601"));
    useImageHost(server->baseUrl());
    date->delegate = recorder;
  }
  void TearDown() override {
    if (savedZone) setenv("TZ", savedZone->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  static void useImageHost(const std::string& host) {
    // Changes a copy and installs it whole, so the other settings keep their values.
    Settings s = Settings::current();
    s.imageHost = host;
    Settings::setCurrent(s);
  }
  // Runs the main loop until at least this many calls have come, and returns false when the time
  // runs out. Surplus calls are not noticed, so a test that cares has to wait on and count again.
  bool waitFor(std::size_t calls, double seconds = 10) {
    return platform::RunLoop::main().runUntil([&] { return recorder->ids.size() >= calls; }, seconds);
  }
  fs::path pictures() const { return env.folders().documents / "solarterm"; }
  static std::size_t requestsFor(const std::string& path) {
    // Entries not yet flushed would be missed in the file read next. Callers end the path with a
    // space so that a longer path does not match.
    server->flushLog();
    std::string log = test::readFile(serverRoot / "data/server.log");
    std::size_t count = 0;
    for (auto at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++count;
    return count;
  }

  std::optional<std::string> savedZone;
  static inline fs::path serverRoot;
  static inline server::LocalServer* server = nullptr;
  test::TestEnvironment env;
  std::shared_ptr<Date> date = std::make_shared<Date>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace

TEST_F(JieqiPicturesTest, DownloadsBothDensitiesOfThisYearAndTellsTheDelegateTwice) {
  ASSERT_FALSE(fs::exists(pictures()));
  // The server and its log are shared by the whole suite, so the test compares with the counts
  // from before its own download.
  std::size_t big = requestsFor("/m/kx/solarterm/20147@2x.jpg "), plain = requestsFor("/m/kx/solarterm/20147.jpg ");
  date->loadJieqiPicByJieqiID("7");
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(recorder->ids, (std::vector<std::string>{"7", "7"}));
  EXPECT_EQ(test::readFile(pictures() / "20147@2x.jpg"), std::string(3000, 'b'));
  EXPECT_EQ(test::readFile(pictures() / "20147.jpg"), std::string(1500, 'a'));
  EXPECT_EQ(requestsFor("/m/kx/solarterm/20147@2x.jpg "), big + 1);
  EXPECT_EQ(requestsFor("/m/kx/solarterm/20147.jpg "), plain + 1);
  // No third call arrives later.
  platform::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(recorder->ids.size(), 2u);
}

TEST_F(JieqiPicturesTest, AFinishedAnswerWithoutPictureStillTellsTheDelegate) {
  // The receiver checks the files itself; a 404 finishes, but writes nothing.
  date->loadJieqiPicByJieqiID("9");
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(recorder->ids, (std::vector<std::string>{"9", "9"}));
  EXPECT_FALSE(fs::exists(pictures() / "20149.jpg"));
  // The folder is made even when no picture is written into it.
  EXPECT_TRUE(fs::is_directory(pictures()));
}

TEST_F(JieqiPicturesTest, FailedDownloadsAndAGoneFetcherTellNobody) {
  useImageHost("http://127.0.0.1:1");  // nothing listens there
  date->loadJieqiPicByJieqiID("7");
  // Success here means that nothing came, so the full 1.5 seconds always pass.
  EXPECT_FALSE(waitFor(1, 1.5));
  EXPECT_FALSE(fs::exists(pictures() / "20147.jpg"));

  useImageHost(server->baseUrl());
  date->loadJieqiPicByJieqiID("7");
  // Drops the fixture's pointer while the downloads are under way. The recorder stays alive, so a
  // late call would still be seen in its list.
  date.reset();  // the board screen went away before the pictures came
  EXPECT_FALSE(waitFor(1, 1.5));
  EXPECT_TRUE(recorder->ids.empty());
}
