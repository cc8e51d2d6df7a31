/*
 * Drives the application delegate through launches with and without a stored login, returns to the
 * foreground, flips between the welcome and main screens, opened URLs, device tokens, pushes and
 * an uncaught exception. A test that needs a login at launch stores it first, since the launch
 * picks the first screen; later events arrive through the shared Application or the
 * NotificationCenter. A subclass of the delegate records state at the moment a main screen is
 * built, which lets the tests prove order and not only outcome.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "account/DataSyncUpProcessor.h"
#include "account/User.h"
#include "app/BaseViewController.h"
#include "app/PushTokenRegistration.h"
#include "app/WelcomeViewController.h"
#include "kit/MainGoPathViewController.h"
#include "net/Settings.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/WebView.h"
#include "server/LocalServer.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// Notes, at the moment each main screen is built, what the upload and the guide preference were.
class WatchedAppDelegate : public AppDelegate {
 public:
  // One entry for each main screen built, so the length counts the builds; 0 also stands for no
  // processor yet.
  std::vector<int> startsWhenMainScreenBuilt;
  std::vector<std::string> guideWhenMainScreenBuilt;

 protected:
  // Records before calling the base, so the values are those in force before the screen itself
  // could change them.
  std::shared_ptr<BaseViewController> makeBaseViewController() override {
    startsWhenMainScreenBuilt.push_back(syncUpProcessor() ? syncUpProcessor()->startCount() : 0);
    guideWhenMainScreenBuilt.push_back(
        platform::UserDefaults::standard()->stringForKey("updateuserguide").value_or("<absent>"));
    return AppDelegate::makeBaseViewController();
  }
};

class AppDelegateTest : public ::testing::Test {
 protected:
  AppDelegateTest() { Application::shared().setDeliversDeviceToken(false); }
  ~AppDelegateTest() override {
    // The launch's sync runs on its own thread; it ends before the folders go.
    if (delegate && delegate->syncUpProcessor()) delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    // Runs what is still waiting on the main loop while the delegate exists; the reset comes last.
    platform::RunLoop::main().advance(10);
    delegate.reset();
  }

  // Returns void because the ASSERT macros need it. The delegate must be set before the
  // application launches, and the driver is made afterwards, from the delegate's window.
  void launch() {
    delegate = std::make_shared<WatchedAppDelegate>();
    Application::shared().setDelegate(delegate);
    ASSERT_TRUE(Application::shared().launch());
    driver = platform::ui::UIDriver(delegate->window());
    driver.settle();
  }
  // A stored login with its account's row, as a login or registration leaves them.
  void logIn() {
    ASSERT_TRUE(User::setCurrentUserID("1234", false, "me@example.com"));
    // The password column holds what a push registration sends as usecret; a later test expects
    // USERSECRET back.
    dao::getInstance()->insertInto("user", {{"uid", "1234"}, {"name", "我"}, {"password", "USERSECRET"}});
  }
  std::shared_ptr<ViewController> shown() { return driver.visibleViewController(); }
  // Null when the window's root is another kind of controller, so a caller's ASSERT_TRUE checks
  // the type too.
  std::shared_ptr<MainGoPathViewController> mainNavigation() {
    return std::dynamic_pointer_cast<MainGoPathViewController>(delegate->window()->rootViewController());
  }

  // Declared first so that it is destroyed last: the driver and the delegate go while the
  // environment still stands.
  test::TestEnvironment env;
  std::shared_ptr<WatchedAppDelegate> delegate;
  platform::ui::UIDriver driver;
};

TEST_F(AppDelegateTest, WithoutAStoredLoginTheWelcomeScreenShowsAndNothingUploads) {
  launch();
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(shown()));
  EXPECT_EQ(delegate->syncUpProcessor(), nullptr);
  EXPECT_EQ(delegate->rootViewController(), nullptr);
  EXPECT_TRUE(delegate->window()->isKeyWindow());
  EXPECT_EQ(delegate->window()->frame(), (Rect{0, 0, 320, 480}));
  // The launch steps around the screens.
  EXPECT_TRUE(platform::Analytics::shared().isStarted());
  EXPECT_EQ(Application::shared().enabledRemoteNotificationTypes(), 7);
  EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(dao().getDBVersion(), "2");
  EXPECT_TRUE(driver.hasText("welcome_tour_1.png"));
  EXPECT_TRUE(driver.hasText("welcome_login.png"));
}

TEST_F(AppDelegateTest, AStoredLoginStartsTheUploadBeforeTheMainScreenAndForegroundsReuseIt) {
  logIn();
  launch();
  // A single 1 proves two things: one main screen was built, and the upload had started before it.
  // An upload begun afterwards would leave 0.
  EXPECT_EQ(delegate->startsWhenMainScreenBuilt, (std::vector<int>{1}));
  auto nav = mainNavigation();
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->viewControllers().front(), delegate->rootViewController());
  EXPECT_EQ(shown(), delegate->rootViewController());
  EXPECT_EQ(nav->title(), "");
  EXPECT_EQ(nav->navigationBar()->tintColor(), MainGoPathViewController::tint());

  auto processor = delegate->syncUpProcessor();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  Application::shared().enterForeground();
  EXPECT_EQ(delegate->syncUpProcessor(), processor);
  // One start at launch and one for each of the two foreground returns: 1 + 2 = 3. Going to the
  // background adds none.
  EXPECT_EQ(processor->startCount(), 3);
}

// The first return lacks both a login and a main screen, the second only the main screen, so a
// login alone must not be enough to make a processor.
TEST_F(AppDelegateTest, ReturningToTheForegroundDoesNothingWhileLoggedOutOrBeforeAMainScreen) {
  launch();
  Application::shared().enterForeground();
  EXPECT_EQ(delegate->syncUpProcessor(), nullptr);
  logIn();  // logged in now, but no main screen was built yet
  Application::shared().enterForeground();
  EXPECT_EQ(delegate->syncUpProcessor(), nullptr);
}

TEST_F(AppDelegateTest, TheSplashFadesAndGrowsForASecondAndIsThenTakenAway) {
  launch();
  auto splash = std::dynamic_pointer_cast<ImageView>(delegate->window()->viewWithTag(AppDelegate::kSplashTag));
  ASSERT_TRUE(splash);
  ASSERT_TRUE(splash->image());
  EXPECT_EQ(splash->image()->name(), "Default.png");
  EXPECT_EQ(splash->superview(), delegate->window());
  // The model is at the end state at once; the animation says where it came from.
  EXPECT_EQ(splash->frame(), (Rect{-50, -70, 420, 600}));
  EXPECT_EQ(splash->alpha(), 0);
  const Animation* fade = nullptr;
  // There is no break, so fade ends on the latest animation that changes this view's alpha.
  for (const auto& a : Animator::shared().history())
    if (a.change(*splash, AnimatedProperty::Alpha)) fade = &a;
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->duration, 1.0);
  // Found by its alpha change, the same animation must carry the frame too. From here to the end
  // frame the picture gains 50 on the left, right and top and 70 at the bottom: 320 + 50 + 50 =
  // 420 and 480 + 50 + 70 = 600.
  EXPECT_EQ(fade->change(*splash, AnimatedProperty::Frame)->fromFrame, (Rect{0, -20, 320, 480}));
  EXPECT_EQ(fade->change(*splash, AnimatedProperty::Alpha)->fromAlpha, 1);

  // At 0.99 the splash is still there and at 0.99 + 0.01 = 1.0 it is gone, so the settling in
  // launch() must use up none of that second.
  driver.advance(0.99);
  EXPECT_EQ(delegate->window()->viewWithTag(AppDelegate::kSplashTag), splash);
  driver.advance(0.01);
  EXPECT_EQ(delegate->window()->viewWithTag(AppDelegate::kSplashTag), nullptr);
}

TEST_F(AppDelegateTest, TheFlipToTheMainScreenMarksTheGuideSeenFirstAndStartsNoUpload) {
  launch();
  // Stored only after the launch, which therefore showed the welcome screen; the main screen built
  // below can come only from the notification.
  logIn();
  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
  driver.settle();
  // Noted while the screen was being built: the value 1 means the preference was set before that,
  // and a single entry means a single build.
  EXPECT_EQ(delegate->guideWhenMainScreenBuilt, (std::vector<std::string>{"1"}));
  // Written to disk, not only to memory.
  EXPECT_EQ(platform::UserDefaults(platform::UserDefaults::standard()->file()).stringForKey("updateuserguide"), "1");
  ASSERT_TRUE(mainNavigation());
  EXPECT_EQ(shown(), delegate->rootViewController());
  // Unlike a launch with a stored login, the flip makes no processor, although a user is logged in
  // by now.
  EXPECT_EQ(delegate->syncUpProcessor(), nullptr);
  // The launch registers for pushes once and the flip once more: 1 + 1 = 2.
  EXPECT_EQ(Application::shared().registrationCount(), 2);
  const Animation* flip = Animator::shared().last("View Flip");
  ASSERT_TRUE(flip);
  EXPECT_EQ(flip->duration, 0.75);
  EXPECT_EQ(flip->curve, AnimationCurve::EaseInOut);
  EXPECT_EQ(flip->transition, AnimationTransition::FlipFromRight);
  EXPECT_TRUE(flip->cachesTransition);
  EXPECT_EQ(flip->transitionView.lock(), delegate->window());
}

TEST_F(AppDelegateTest, TheFlipToTheWelcomeScreenReplacesTheTreeButKeepsTheLastMainScreen) {
  logIn();
  launch();
  auto firstMain = delegate->rootViewController();
  platform::NotificationCenter::defaultCenter().post("flipToLoginViewController");
  driver.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(shown()));
  // The accessor names the last main screen built, not the one on display, so it still answers
  // firstMain while the welcome screen shows.
  EXPECT_EQ(delegate->rootViewController(), firstMain);
  EXPECT_EQ(Animator::shared().last("View Flip")->transition, AnimationTransition::FlipFromLeft);
  EXPECT_FALSE(driver.isVisible(*firstMain->view()));

  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
  driver.settle();
  EXPECT_NE(delegate->rootViewController(), firstMain);  // nothing of the old tree is reused
  EXPECT_EQ(shown(), delegate->rootViewController());
}

TEST_F(AppDelegateTest, URLsAreStoredAndOnlyTheAppsSchemePostsItsMessageStillEscaped) {
  launch();
  std::vector<std::string> messages;
  auto observation = platform::NotificationCenter::defaultCenter().addObserver(
      "kxscenesendmsg", [&](const platform::Notification& n) {
        const std::string* m = n.info<std::string>("message");
        messages.push_back(m ? *m : "<none>");
      });
  struct Case {
    std::optional<std::string> url;
    bool answer;
    // An empty list means no notification at all, while a list holding one empty string means one
    // notification with an empty message, as for the bare scheme without a colon.
    std::vector<std::string> posted;
  };
  const std::vector<Case> cases = {
      // The full-width colon belongs to the text; the second ASCII colon ends it.
      {"kxscenesendmsg:%E8%B4%AD%E7%89%A9%20%E6%B8%85%E5%8D%95：%E5%9C%9F%E8%B1%86:rest", true,
       {"%E8%B4%AD%E7%89%A9%20%E6%B8%85%E5%8D%95：%E5%9C%9F%E8%B1%86"}},
      {"http://m.example.com/kx:about", true, {}},
      {"kxscenesendmsg", true, {""}},
      {std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    messages.clear();
    // Without the removal, the case with no URL would find the one stored by the case before it.
    // Synchronizing carries the removal to the file, which is where the check reads.
    platform::UserDefaults::standard()->removeObjectForKey("url");
    platform::UserDefaults::standard()->synchronize();
    EXPECT_EQ(Application::shared().deliverOpenURL(c.url), c.answer) << c.url.value_or("<missing>");
    EXPECT_EQ(messages, c.posted) << c.url.value_or("<missing>");
    // A second UserDefaults on the same file sees what was written to disk, so the delegate must
    // have synchronized. For a missing URL the key must stay absent, since two empty optionals
    // compare equal.
    auto stored = platform::UserDefaults(platform::UserDefaults::standard()->file()).stringForKey("url");
    EXPECT_EQ(stored, c.url) << c.url.value_or("<missing>");
  }
}

TEST_F(AppDelegateTest, AMessageLinkOfAWebPagePostsItsTextStillEscaped) {
  launch();
  Application::shared().setURLSchemes({AppDelegate::kURLScheme});
  std::vector<std::string> messages;
  auto observation = platform::NotificationCenter::defaultCenter().addObserver(
      "kxscenesendmsg", [&](const platform::Notification& n) {
        const std::string* m = n.info<std::string>("message");
        messages.push_back(m ? *m : "<none>");
      });
  auto web = std::make_shared<WebView>(Rect{0, 20, 320, 200});
  delegate->window()->rootViewController()->view()->addSubview(web);
  // The href is written raw; the message arrives as percent-encoded UTF-8, with %20 for the space
  // and the hyphen left as it is.
  web->loadHTMLString("<h2>土豆 <a style='float: right' href='kxscenesendmsg:推荐土豆：健脾 和胃-发自青禾集'>发短信</a></h2>", "");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  ASSERT_TRUE(driver.perform(*web, "tap link", "发短信"));
  // The full-width colon travels escaped inside the message, not as a separator.
  EXPECT_EQ(messages, std::vector<std::string>{"%E6%8E%A8%E8%8D%90%E5%9C%9F%E8%B1%86%EF%BC%9A%E5%81%A5%E8%84%BE%20%E5%92%8C%E8%83%83-"
                                               "%E5%8F%91%E8%87%AA%E9%9D%92%E7%A6%BE%E9%9B%86"});
}

TEST_F(AppDelegateTest, TheDeviceTokenIsRegisteredWithTheServerAsBareHexadecimalDigits) {
  server::LocalServer::Options options;
  options.dataDir = env.root() / "server";
  server::LocalServer localServer(options);
  std::string error;
  ASSERT_TRUE(localServer.start(error)) << error;
  // A copy of the current settings in which only the endpoint and the signing key pair are
  // replaced. It is installed before the token is delivered, so the registration goes to the local
  // server.
  Settings settings = Settings::current();
  settings.requestEndpoint = localServer.baseUrl();
  settings.appKey = localServer.settings().appKey;
  settings.appSecret = localServer.settings().appSecret;
  Settings::setCurrent(settings);

  launch();
  // Asks for badge and alert but not sound, which the row below must show as enabled, enabled and
  // disabled. It follows the launch, which registers for types of its own.
  Application::shared().registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeAlert);
  std::vector<std::uint8_t> token;
  // The first bytes 160, 167, 174 and 181 give a0a7aeb5, the prefix checked below. At i = 14 the
  // value passes 255 and wraps, 98 + 160 = 258 becoming 2, so the token also holds a byte that
  // needs its leading zero: 02.
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<std::uint8_t>(i * 7 + 160));
  Application::shared().deliverDeviceToken(token);

  auto rows = localServer.database().query("SELECT * FROM devices");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  const auto& row = rows->front();
  // 32 bytes at two digits each; a dropped leading zero would make the text shorter.
  EXPECT_EQ(row.at("devicetoken").size(), 64u);
  EXPECT_EQ(row.at("devicetoken").substr(0, 8), "a0a7aeb5");
  EXPECT_EQ(row.at("devicetoken").find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(row.at("deviceuid"), platform::DeviceInfo::current().uniqueIdentifier);
  EXPECT_EQ(row.at("pushbadge"), "enabled");
  EXPECT_EQ(row.at("pushalert"), "enabled");
  EXPECT_EQ(row.at("pushsound"), "disabled");
  // No login is stored in this test, and the row then carries 0 as its user.
  EXPECT_EQ(row.at("uid"), "0");
}

TEST_F(AppDelegateTest, ASignedInDeviceRegistersWithItsAccount) {
  logIn();
  // Needs no launch, because the user and the secret come from what logIn() stored.
  auto registration = PushTokenRegistration::registrationFor({0x0a, 0x1b});
  EXPECT_EQ(registration.uid, "1234");
  EXPECT_EQ(registration.usecret, "USERSECRET");
  EXPECT_EQ(deviceTokenText(registration.deviceToken), "0a1b");
}

TEST_F(AppDelegateTest, APushWithAnAlertShowsItWithOneButtonAndOthersShowNothing) {
  launch();
  // Lets the splash's one second run out before the pushes arrive.
  driver.advance(1);
  // Each payload lacks an alert text under aps in its own way: no alert, an alert outside aps, no
  // JSON, aps not an object, and a null alert.
  for (const char* quiet : {R"({"aps":{"badge":3,"sound":"default"}})", R"({"alert":"不在aps里"})", "not json",
                            R"({"aps":"alert"})", R"({"aps":{"alert":null}})"}) {
    Application::shared().deliverRemoteNotification(quiet);
    EXPECT_EQ(driver.currentAlert(), nullptr) << quiet;
  }
  Application::shared().deliverRemoteNotification(R"({"aps":{"alert":"今天的宜忌已更新","badge":1}})");
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "今天的宜忌已更新");
  EXPECT_EQ(alert->message(), "");
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "好");
  EXPECT_TRUE(driver.hasText("今天的宜忌已更新"));
  ASSERT_TRUE(driver.tapAlertButton("好"));
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(AppDelegateTest, AnUncaughtExceptionIsReportedBeforeTheProcessEnds) {
  auto log = env.folders().caches / "analytics" / "events.jsonl";
  // The statement runs in a child process, so the handler and the crash stay there. The parent
  // only reads the file the child left, which must be written before the process dies.
  EXPECT_DEATH(
      {
        AppDelegate::installUncaughtExceptionHandler();
        try {
          throw std::runtime_error("boom");
        } catch (...) {
          // Called inside the catch so that boom is still the current exception when the handler
          // runs. If it escaped instead, the death test would catch it and terminate would not be
          // reached.
          std::terminate();
        }
      },
      "");
  std::string written = test::readFile(log);
  EXPECT_NE(written.find("\"Uncaught\""), std::string::npos) << written;
  EXPECT_NE(written.find("Crash!"), std::string::npos);
  EXPECT_NE(written.find("boom"), std::string::npos);
}

}  // namespace
}  // namespace tavemo
