// Logging out uploads once more and returns to the welcome screen, server or no server.

#include <gtest/gtest.h>

#include "account/DataSyncUpProcessor.h"
#include "account/DataUploadProcessor.h"
#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/WelcomeViewController.h"
#include "net/Settings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "store/dao.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using namespace platform::ui;

class LogoutTest : public ::testing::Test {
 protected:
  LogoutTest() { Application::shared().setDeliversDeviceToken(false); }
  // The sync started by the launch may still be running, so its queue is drained first. The run
  // loop then gets time to deliver what that work left behind, and only then is the delegate
  // released. All of it happens while env still exists, since members are destroyed after this
  // body.
  ~LogoutTest() override {
    if (delegate && delegate->syncUpProcessor()) delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().advance(10);
    delegate.reset();
  }

  test::TestEnvironment env;
  std::shared_ptr<AppDelegate> delegate;
};

TEST_F(LogoutTest, WithTheServerGoneTheWelcomeScreenStillComes) {
  Settings settings = Settings::current();
  settings.requestEndpoint = test::goneServerUrl();
  Settings::setCurrent(settings);
  {
    dao db;
    // The row is written before the launch. It gives the stored login an account to open, and its
    // has_local_change of 1 is the mark the last check looks for.
    db.DBVersionUpdateTo("2");
    ASSERT_GT(db.insertInto("user", {{"uid", "7"}, {"name", "我"}, {"password", "S"}, {"has_local_change", "1"}}), 0);
  }
  ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
  delegate = std::make_shared<AppDelegate>();
  Application::shared().setDelegate(delegate);
  ASSERT_TRUE(Application::shared().launch());
  UIDriver driver(delegate->window());
  driver.settle();
  // Without this check the test could pass on an app that had shown the welcome screen from the
  // start.
  ASSERT_FALSE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));

  // The upload is started directly, not through a button. Its queue is drained first, then the
  // driver settles so that the screen change can finish.
  auto logout = std::make_shared<DataUploadProcessor>();
  logout->start();
  logout->operationQueue().waitUntilAllOperationsAreFinished();
  driver.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // What could not go stays marked for the next login.
  EXPECT_EQ(dao::getInstance()->selectFrom("user", {{"uid", "7"}})[0]["has_local_change"], "1");
}

}  // namespace
}  // namespace tavemo
