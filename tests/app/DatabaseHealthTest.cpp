/*
 * Puts a logged-in user's database into different states before a launch and checks what the
 * launch makes of it: a broken one is set aside and replaced, one of a newer version is refused
 * but left as it is, and a sound one keeps the login. The order of prepare(), the change to the
 * file and launch() matters, because prepare() also drops the shared dao and the launch is what
 * inspects the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "account/DataSyncUpProcessor.h"
#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/WelcomeViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

class DatabaseHealthTest : public ::testing::Test {
 protected:
  DatabaseHealthTest() {
    Application::shared().setDeliversDeviceToken(false);
  }
  ~DatabaseHealthTest() override {
    // The launch's sync runs on its own thread; it ends before the folders go.
    if (delegate && delegate->syncUpProcessor()) delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().advance(10);
    delegate.reset();
  }

  fs::path database() const { return env.folders().documents / "tavemo.db"; }
  // Matches by prefix, so the result can include SQLite's side files next to a database that was
  // set aside.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(env.folders().documents))
      if (entry.path().filename().string().starts_with("tavemo.db.broken-")) found.push_back(entry.path());
    return found;
  }
  // A logged-in device whose database the test then spoils.
  void prepare() {
    {
      // A separate dao that ends with the block, before the test changes the file.
      dao db;
      db.DBVersionUpdateTo("2");
      ASSERT_GT(db.insertInto("user", {{"uid", "7"}, {"name", "我"}}), 0);
    }
    platform::Environment::current().setObject<dao>(nullptr);  // the database is closed
    ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
  }
  void launch() {
    delegate = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(delegate);
    ASSERT_TRUE(Application::shared().launch());
    driver = UIDriver(delegate->window());
    driver.settle();
  }

  test::TestEnvironment env;
  std::shared_ptr<AppDelegate> delegate;
  UIDriver driver;
};

TEST_F(DatabaseHealthTest, ABrokenDatabaseIsSetAsideAndReplacedAndTheUserLogsInAgain) {
  struct Spoiler {
    const char* label;
    std::function<void()> spoil;
    std::function<void(const fs::path& kept)> check;  // what the kept file still holds
  };
  const std::string garbage(4096, 'x');
  const Spoiler spoilers[] = {
      {"not a database", [&] { test::writeFile(database(), garbage); },
       [&](const fs::path& kept) { EXPECT_EQ(test::readFile(kept), garbage); }},
      {"lost its tables", [&] { dao(database().string()).execute("DROP TABLE todo; DROP TABLE exam;"); },
       [&](const fs::path& kept) {
         Rows rows = dao(kept.string()).selectFrom("user");
         ASSERT_EQ(rows.size(), 1u);
         EXPECT_EQ(rows[0]["name"], "我");
       }},
  };
  for (const auto& [label, spoil, check] : spoilers) {
    SCOPED_TRACE(label);
    // Clears what the previous round set aside, so that the count of one below speaks of this
    // round only.
    for (const auto& old : setAside()) fs::remove(old);
    prepare();
    spoil();
    launch();

    EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));
    EXPECT_FALSE(User::isAlreadyLoggedIn());
    std::vector<fs::path> kept;
    for (const auto& file : setAside()) {
      std::string name = file.filename().string();
      // Only the database itself counts; files with these endings are SQLite's companions and may
      // or may not be there.
      if (!name.ends_with("-wal") && !name.ends_with("-shm") && !name.ends_with("-journal")) kept.push_back(file);
    }
    ASSERT_EQ(kept.size(), 1u);
    check(kept[0]);
    // Opened by path, apart from the shared instance. Version 2 and a filled disease_list show a
    // complete replacement, while the empty user table shows that the old row was not carried
    // over.
    dao fresh(database().string());
    EXPECT_EQ(fresh.getDBVersion(), "2");
    EXPECT_FALSE(fresh.selectFrom("disease_list").empty());
    EXPECT_TRUE(fresh.selectFrom("user").empty());
    delegate.reset();
  }
}

TEST_F(DatabaseHealthTest, ADatabaseOfANewerVersionIsLeftUntouchedAndTheUserIsTold) {
  prepare();
  // One above the version 2 that prepare() wrote. The temporary dao ends with the statement,
  // before the bytes are read for the later comparison.
  dao(database().string()).execute("UPDATE information SET value = '3' WHERE ID = 'DBVersion'");
  std::string before = test::readFile(database());
  launch();

  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "本机数据来自更新版本的应用，当前版本无法打开，请升级应用");
  EXPECT_EQ(test::readFile(database()), before);
  EXPECT_TRUE(setAside().empty());
  // The app itself keeps out of it.
  EXPECT_TRUE(dao::getInstance()->selectFrom("user").empty());
  // Compared again because the query above goes through the shared dao, and that must not change a
  // byte either.
  EXPECT_EQ(test::readFile(database()), before);
}

TEST_F(DatabaseHealthTest, AHealthyDatabaseKeepsTheLogin) {
  // The same steps with nothing spoiled in between, which shows that the logout and the files set
  // aside above come from the damage and not from prepare() or the launch.
  prepare();
  launch();
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_TRUE(setAside().empty());
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

}  // namespace
}  // namespace tavemo
