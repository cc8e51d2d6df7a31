// A signed-in account's data across a launch, against the real local server: a database
// damaged on purpose, a disk failing during its repair, and who may read the files.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "account/DataSyncUpProcessor.h"
#include "account/Relations.h"
#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/WelcomeViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/testing/UIDriver.h"
#include "server/LocalServer.h"
#include "shopping/Todo.h"
#include "store/dao.h"
#include "tests/support/AccountClient.h"
#include "tests/support/ClientServer.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FaultySqliteVfs.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

constexpr const char* kDevice = "DEVICE-phone";
constexpr const char* kClient = "Linux x86_64,6.1";

class UserDataLaunchTest : public ::testing::Test {
 protected:
  UserDataLaunchTest() { Application::shared().setDeliversDeviceToken(false); }
  void SetUp() override {
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    options.passwordIterations = 1000;  // the hash's cost is not what these tests look at
    server = test::startServerForClient(options, kDevice, kClient);
    ASSERT_TRUE(server);
    registerTodoUpload();
    dao::getInstance()->DBVersionUpdateTo("2");
    uid = test::signInWithServer("mei@example.com", "secret-123", true);
    ASSERT_FALSE(uid.empty());
  }
  void TearDown() override { quit(); }

  // Members added on this device, marked for upload; long enough that a page holds a few.
  void addMembers(int first, int count) {
    for (int i = first; i < first + count; ++i) {
      Relations member;
      member.setUid(uid);
      member.setRid(Relations::getNextRidCounter());
      member.setName(memberName(i));
      member.setDiseases(std::string(400, '1'));
      ASSERT_GT(member.addToDB(), 0);
    }
  }
  static std::string memberName(int i) { return "成员" + std::to_string(i); }
  static std::set<std::string> namesOf(const auto& rows) {
    std::set<std::string> names;
    for (const auto& row : rows) names.insert(row.at("name"));
    return names;
  }
  std::set<std::string> remoteMembers() {
    return namesOf(server->database().query("SELECT name FROM members WHERE uid = ?", {uid}).value_or(
        std::vector<server::ServerDatabase::Row>{}));
  }
  Rows local(const std::string& sql) { return dao::getInstance()->executeQuery(sql).value_or(Rows{}); }

  // As at the end of a run: every connection closed; the client's settings come back.
  void closeDatabase() {
    env.restart();
    Settings::setCurrent(test::clientSettingsFor(*server, kDevice, kClient));
    registerTodoUpload();
  }
  void launch() {
    delegate = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(delegate);
    ASSERT_TRUE(Application::shared().launch());
    driver = UIDriver(delegate->window());
    driver.settle();
  }
  // The launch's sync, to the end of its download merge.
  void waitForSync() {
    ASSERT_TRUE(delegate && delegate->syncUpProcessor());
    delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    auto transmitter = delegate->syncUpProcessor()->transmitter();
    ASSERT_TRUE(transmitter);
    EXPECT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return transmitter->state() == DataTransmitter::State::Idle; }, 60));
  }
  void quit() {
    if (delegate && delegate->syncUpProcessor())
      delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().advance(10);
    delegate.reset();
  }
  std::string alertTitle() {
    auto alert = driver.currentAlert();
    return alert ? alert->title() : "<no alert>";
  }
  fs::path database() const { return env.folders().documents / "tavemo.db"; }

  test::TestEnvironment env;
  std::unique_ptr<server::LocalServer> server;
  std::string uid;
  std::shared_ptr<AppDelegate> delegate;
  UIDriver driver;
};

TEST_F(UserDataLaunchTest, ADamagedPageIsRepairedAtLaunchAndTheSyncUploadsTheMarkedRowsAndRestoresTheLostOnes) {
  addMembers(0, 30);
  test::runSync();
  ASSERT_EQ(remoteMembers().size(), 30u);
  // Then, offline: ten more members and a new name, not yet sent.
  addMembers(30, 10);
  dao::getInstance()->update("user", {{"name", "梅"}, {"has_local_change", "1"}}, {{"uid", uid}});
  const std::string secret = local("SELECT password FROM user")[0]["password"];
  closeDatabase();
  // A page of members that the server already holds.
  ASSERT_NE(test::damageLeafPage(database(), "relations", 1), 0);

  launch();
  EXPECT_EQ(alertTitle(), "本机数据曾有损坏，已修复，最近的部分修改可能需要重新填写");
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_TRUE(delegate->rootViewController());  // the main screen
  auto repaired = platform::Analytics::shared().events("databaseRepaired");
  ASSERT_EQ(repaired.size(), 1u);
  EXPECT_EQ(repaired[0].parameters["skipped"], "1");
  waitForSync();

  std::set<std::string> everyone;
  for (int i = 0; i < 40; ++i) everyone.insert(memberName(i));
  EXPECT_EQ(remoteMembers(), everyone);  // the ten marked ones went up
  auto account = server->database().query("SELECT name FROM accounts WHERE uid = ?", {uid});
  ASSERT_TRUE(account && account->size() == 1);
  EXPECT_EQ(account->front().at("name"), "梅");
  Rows members = local("SELECT * FROM relations");
  EXPECT_EQ(namesOf(members), everyone);  // the lost page came back from the server
  EXPECT_EQ(members.size(), 40u);
  for (const RowMap& member : members) EXPECT_EQ(member.at("has_local_change"), "0") << member.at("name");
  EXPECT_EQ(local("SELECT password FROM user")[0]["password"], secret);

  // Told once: the next start finds a sound database.
  quit();
  closeDatabase();
  launch();
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(UserDataLaunchTest, ARepairTheDiskCannotTakeLeavesTheDatabaseAndTheLoginForTheNextStart) {
  addMembers(0, 30);
  closeDatabase();
  ASSERT_NE(test::damageLeafPage(database(), "relations", 1), 0);
  const std::string damaged = test::readFile(database());
  {
    test::FaultySqliteVfs vfs;
    vfs.inject({.op = test::FaultySqliteVfs::Op::Write, .pattern = "*tavemo.db.tmp-*", .code = SQLITE_FULL});
    launch();
    EXPECT_EQ(alertTitle(), "本机数据有损坏，存储空间不足或读写出错，暂时无法修复，请腾出空间后重新打开应用");
    EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));
    EXPECT_TRUE(User::isAlreadyLoggedIn());
    EXPECT_EQ(test::readFile(database()), damaged);
    quit();
  }
  closeDatabase();
  launch();
  EXPECT_EQ(alertTitle(), "本机数据曾有损坏，已修复，最近的部分修改可能需要重新填写");
  EXPECT_TRUE(delegate->rootViewController());
  EXPECT_EQ(local("SELECT uid FROM user").size(), 1u);
}

// Whatever the umask, the files a signed-in run leaves (the database and its log, preferences,
// analytics, cached answers, downloads) are the user's alone.
TEST_F(UserDataLaunchTest, EveryFileOfTheUsersIsPrivate) {
  const mode_t previous = ::umask(022);
  addMembers(0, 2);
  closeDatabase();
  launch();
  waitForSync();
  platform::Analytics::shared().logEvent("opened", {{"screen", "main"}});
  platform::UserDefaults::standard()->setString("x", "probe");
  platform::UserDefaults::standard()->synchronize();
  driver.advance(5);
  quit();
  ::umask(previous);

  std::vector<std::string> seen, open;
  for (const auto& entry : fs::recursive_directory_iterator(env.root())) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = fs::relative(entry.path(), env.root());
    if (*relative.begin() == "server") continue;  // the stand-in server's own files
    seen.push_back(relative.string());
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    if (st.st_mode & 077) open.push_back(relative.string());
  }
  EXPECT_TRUE(open.empty()) << ::testing::PrintToString(open);
  for (const char* expected : {"tavemo.db", "events.jsonl", "http-responses.sqlite"})
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& f) { return f.ends_with(expected); }))
        << expected << " in " << ::testing::PrintToString(seen);
}

}  // namespace
}  // namespace tavemo
