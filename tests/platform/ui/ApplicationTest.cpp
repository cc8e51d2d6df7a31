/*
 * Plays the part of the host system towards the Application object and checks what reaches its
 * delegate and what outlives a restart. The Recorder delegate logs the calls in order. Push tokens
 * and the app's own URLs are checked after driver.settle() has let the run loop work. Restarts go
 * through the test environment, after which the shared objects are fetched again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Pasteboard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/Application.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {

using namespace platform::device;
namespace {

class Recorder : public ApplicationDelegate {
 public:
  bool didFinishLaunchingWithOptions(const LaunchOptions&) override {
    log.push_back("launch");
    return true;
  }
  void willEnterForeground() override { log.push_back("foreground"); }
  bool handleOpenURL(const std::optional<std::string>& url) override {
    log.push_back("url " + url.value_or("<none>"));
    // Answers false when there is no URL, which the last line of the URL test depends on.
    return url.has_value();
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) override {
    log.push_back("token " + Application::dataDescription(token));
  }
  void didReceiveRemoteNotification(const std::string& payload) override { log.push_back("push " + payload); }
  void willResignActive() override { log.push_back("resign"); }
  void didEnterBackground() override { log.push_back("background"); }
  void didBecomeActive() override { log.push_back("active"); }
  void willTerminate() override { log.push_back("terminate"); }
  std::vector<std::string> log;
};

class ApplicationTest : public tavemo::test::ScreenTest {
 protected:
  void SetUp() override { Application::shared().setDelegate(recorder); }
  // The fixture keeps the delegate alive and reads its log after the calls.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ApplicationTest, TheHostDeliversTheLifecycleInTheUsualOrder) {
  auto& app = Application::shared();
  EXPECT_TRUE(app.launch());
  app.enterBackground();
  app.enterForeground();
  app.terminate();
  // Each way out of the active state starts with "resign". Terminating from the foreground goes
  // straight on to "terminate", with no "background" between.
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground", "active",
                                                     "resign", "terminate"}));
}

TEST_F(ApplicationTest, RegisteringForPushGrantsTheTypesAndTheServiceAnswersWithTheToken) {
  auto& app = Application::shared();
  app.setDeliversDeviceToken(true);
  app.setDeviceToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f});
  app.registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeSound |
                                         RemoteNotificationTypeAlert);
  // The three types are separate bits that add up to 7, so all of them were granted.
  EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7);
  EXPECT_TRUE(recorder->log.empty());  // the answer comes from the run loop
  driver.settle();
  // Bytes are written in hex, in groups of four, inside angle brackets; the six bytes make one
  // full group and one of two.
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"token <0a1b2c3d 4e5f>"}));
}

TEST_F(ApplicationTest, WhatWasSetWithoutASynchronisationIsThereAfterTerminationAndARestart) {
  auto defaults = UserDefaults::standard();
  defaults->setString("42", "uid");
  defaults->setString("me@example.com", "email");
  Application::shared().terminate();
  EXPECT_FALSE(defaults->hasUnsavedChanges());
  // A second object on the same file reads what is really on disk, not what the first holds in
  // memory.
  EXPECT_EQ(UserDefaults(defaults->file()).stringForKey("uid"), "42");
  // The test drops its pointer before the restart, so the reads below go through a freshly fetched
  // object.
  defaults.reset();
  env.restart();
  EXPECT_EQ(UserDefaults::standard()->stringForKey("uid"), "42");
  EXPECT_EQ(UserDefaults::standard()->stringForKey("email"), "me@example.com");
}

TEST_F(ApplicationTest, WithoutATokenOfItsOwnTheDeviceHasAStable32ByteOne) {
  auto token = Application::shared().deviceToken();
  EXPECT_EQ(token.size(), 32u);
  // One bracket, 64 hex digits for 32 bytes, 7 spaces between 8 groups and the closing bracket: 73
  // characters.
  EXPECT_EQ(Application::dataDescription(token).size(), 1 + 64 + 7 + 1);
  env.restart();
  EXPECT_EQ(Application::shared().deviceToken(), token);
}

TEST_F(ApplicationTest, OwnSchemesComeBackToTheAppAndOtherURLsAreOnlyRecorded) {
  auto& app = Application::shared();
  app.setURLSchemes({"kxscenesendmsg"});
  EXPECT_TRUE(app.openURL("http://m.example.com/update"));
  EXPECT_TRUE(app.openURL("kxscenesendmsg:%E5%9C%9F%E8%B1%86"));
  // Text without a scheme is refused, and it appears neither among the opened URLs nor in the log.
  EXPECT_FALSE(app.openURL("no scheme here"));
  driver.settle();
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"http://m.example.com/update"}));
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"url kxscenesendmsg:%E5%9C%9F%E8%B1%86"}));
  EXPECT_FALSE(app.deliverOpenURL(std::nullopt));
}

TEST_F(ApplicationTest, ThePasteboardKeepsOneText) {
  Pasteboard::general().setString("购物清单：土豆2斤");
  EXPECT_EQ(Pasteboard::general().string(), "购物清单：土豆2斤");
  Pasteboard::general().clear();
  // After clearing there is no text at all, as opposed to an empty one.
  EXPECT_FALSE(Pasteboard::general().string());
}

}  // namespace
}  // namespace platform::ui
