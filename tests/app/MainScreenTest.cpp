/*
 * Runs the real application object and main screen against a local server, with a recording shelf
 * and board in place of the real ones. A test usually marks the guide as seen, logs in and
 * launches, then taps through the driver or posts the notifications that the app listens to.
 * Results are read from the view tree, the animator, the defaults file, the shelf's list of calls
 * and the server's count of requests per method. The order of login and launch matters: a login
 * stored beforehand opens the main screen at launch, while a later one needs a flip notification.
 */
#include "app/BaseViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/DataSyncUpProcessor.h"
#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/WelcomeViewController.h"
#include "board/Date.h"
#include "family/RelationsViewController.h"
#include "kit/MainGoPathViewController.h"
#include "kit/NavigationButtons.h"
#include "net/Settings.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "server/LocalServer.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using namespace platform::ui;
using namespace std::chrono_literals;

// The scene shelf and its board as the main screen and the application object use them;
// records what it was asked, in order.
class RecordingBoard : public YijiBoardViewController {
 public:
  explicit RecordingBoard(std::vector<std::string>& calls) : calls_(calls) {}
  void reloadYiJiBoardData() override { calls_.push_back("reloadYiJiBoardData"); }

 private:
  // A reference to the shelf's own list, so calls to the shelf and to the board land in one
  // sequence and their relative order can be compared. The board must not be used after its shelf
  // is gone.
  std::vector<std::string>& calls_;
};

class RecordingShelf : public MainSceneViewController {
 public:
  RecordingShelf() : board_(std::make_shared<RecordingBoard>(calls)) {}
  // The overrides only record and do not call the base class, so the base versions of these
  // methods never run in these tests.
  void viewWillAppear(bool) override { calls.push_back("viewWillAppear"); }
  void grabLatestSceneList() override { calls.push_back("grabLatestSceneList"); }
  std::shared_ptr<YijiBoardViewController> yijiBoardController() const override { return board_; }
  std::vector<std::string> calls;

 private:
  std::shared_ptr<RecordingBoard> board_;
};

// Swaps in the recording shelf through the factory method. Tests get it back by casting
// mainSceneViewController() to RecordingShelf.
class ShelvedMainScreen : public BaseViewController {
 protected:
  std::shared_ptr<MainSceneViewController> makeMainSceneViewController() override {
    return std::make_shared<RecordingShelf>();
  }
};

class ShelvedAppDelegate : public AppDelegate {
 protected:
  std::shared_ptr<BaseViewController> makeBaseViewController() override {
    return std::make_shared<ShelvedMainScreen>();
  }
};

class MainScreenTest : public ::testing::Test {
 protected:
  MainScreenTest() {
    Application::shared().setDeliversDeviceToken(false);
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    // Counts each request by method name and returns None as the fault. The server works beside
    // the test's thread, so the map is only touched under the mutex, here and in requestsFor().
    options.answerFault = [this](const std::string& method) {
      std::lock_guard<std::mutex> lock(mutex);
      ++requests[method];
      return server::LocalServer::AnswerFault::None;
    };
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(server->start(error)) << error;
    Settings settings = Settings::current();
    // Read once the server has started. Key and secret are copied from the server too, so both
    // ends hold the same pair.
    settings.requestEndpoint = server->baseUrl();
    settings.appKey = server->settings().appKey;
    settings.appSecret = server->settings().appSecret;
    Settings::setCurrent(settings);
    // The app starts out at the server's current version, so no update is offered unless a test
    // sets an older one.
    setAppVersion(server->settings().currentVersion);
  }
  ~MainScreenTest() override {
    // The launch's sync runs on its own thread; it ends before the folders go.
    if (delegate && delegate->syncUpProcessor())
      delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    // Lets the main loop handle what the finished sync handed to it while the delegate is still
    // there to receive it.
    platform::RunLoop::main().advance(10);
    delegate.reset();
  }

  // An app older than the server's current version is offered the update.
  void setAppVersion(const std::string& version) {
    auto device = platform::DeviceInfo::current();
    device.bundleVersion = version;
    platform::DeviceInfo::setCurrent(device);
  }
  int requestsFor(const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex);
    // A method that was never requested gets a new entry of 0, so the answer is 0 and not an
    // error.
    return requests[method];
  }
  // A login of an account the server knows, with its access secret: a sync the server refused
  // for its sign-in would sign the device out.
  void logIn(bool withAccountRow = true) {
    // The same name there, so the launch's download changes nothing on view whenever it lands.
    ASSERT_TRUE(server->database().execute("INSERT INTO accounts (uid, email, usecret, name) VALUES (?, ?, ?, '我')",
                                           {"1234", "me@example.com", "SECRET1234"}));
    // A fatal assertion in this helper or in launch() leaves only the helper; the test body
    // carries on after it.
    ASSERT_TRUE(User::setCurrentUserID("1234", false, "me@example.com"));
    if (withAccountRow)
      dao::getInstance()->insertInto("user", {{"uid", "1234"}, {"name", "我"}, {"password", "SECRET1234"}});
  }
  void launch() {
    delegate = std::make_shared<ShelvedAppDelegate>();
    Application::shared().setDelegate(delegate);
    ASSERT_TRUE(Application::shared().launch());
    // The window is taken from the new delegate after the launch, so each call to launch() also
    // points the driver at the new window.
    driver = UIDriver(delegate->window());
    driver.advance(1.1);  // past the splash
  }
  std::shared_ptr<BaseViewController> mainScreen() { return delegate->rootViewController(); }
  NavigationBar& bar() { return *mainScreen()->navigationController()->navigationBar(); }
  std::shared_ptr<View> guide() { return mainScreen()->navigationController()->view()->viewWithTag(BaseViewController::kUpdateGuideTag); }
  bool waitForAlert() {
    // Returns as soon as an alert is up, or false once the limit of 30 is reached. The answer
    // comes over HTTP, so a fixed number of steps would not do.
    return platform::RunLoop::main().runUntil([&] { return driver.currentAlert() != nullptr; }, 30);
  }
  void storeDeclineDate(std::chrono::system_clock::duration age) {
    auto defaults = platform::UserDefaults::standard();
    // The age is taken off the app's own clock: 6 * 24h stores a moment six days before its
    // current time.
    defaults->setDate(platform::Clock::currentTime() - age, "appUpdateDate");
    defaults->synchronize();
  }

  test::TestEnvironment env;
  // The map and the mutex are declared before the server and so are destroyed after it. The
  // server's hook uses both and must not outlive them.
  std::mutex mutex;
  std::map<std::string, int> requests;
  std::unique_ptr<server::LocalServer> server;
  std::shared_ptr<ShelvedAppDelegate> delegate;
  UIDriver driver;
};

TEST_F(MainScreenTest, TheTitleIsTodaysLunarDateAndTheBarCarriesTheTwoTaggedButtons) {
  // Keeps the guide from showing. It would lie over the screen and take the touches meant for the
  // buttons.
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  auto today = Date::getLunarDateByCalendarDate(platform::Clock::currentTime());
  ASSERT_TRUE(today);
  EXPECT_EQ(mainScreen()->calendarTitleLabel()->text(), "农历" + (*today)["nongli"] + "  " + (*today)["date"]);
  EXPECT_TRUE(driver.hasText(mainScreen()->calendarTitleLabel()->text()));
  auto more = bar().viewWithTag(BaseViewController::kMoreButtonTag);
  auto family = bar().viewWithTag(BaseViewController::kRelationButtonTag);
  ASSERT_TRUE(more && family);
  EXPECT_EQ(more->frame(), (Rect{0, 0, 55, 44}));
  // The right button spans 264 to 319, one point short of the 320-point width.
  EXPECT_EQ(family->frame(), (Rect{264, 0, 55, 44}));
  EXPECT_TRUE(driver.isVisible(*more));
  EXPECT_TRUE(more->isExclusiveTouch());
  EXPECT_EQ(mainScreen()->navigationController()->view()->backgroundPatternImage()->name(), "lightGrayBg.png");
  // The family button pushes the family list.
  EXPECT_TRUE(driver.tap(family));
  driver.advance(ViewController::kTransitionDuration);
  auto nav = mainScreen()->navigationController();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<RelationsViewController>(nav->viewControllers().back()));
  // Its "返回" leads back to the main screen.
  EXPECT_TRUE(driver.tapText("返回"));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // A pushed screen's bar has them faded out; the main screen's appearance fades them back.
  mainScreen()->hideNavigationBarButtons();
  // Read without advancing the driver: the view holds its final alpha as soon as the fade begins,
  // while the animation is only recorded.
  EXPECT_EQ(more->alpha(), 0);
  const Animation* fade = Animator::shared().last();
  // The last animation must also contain the family button, which shows that both buttons fade in
  // one animation and not in two.
  ASSERT_TRUE(fade && fade->change(*family, AnimatedProperty::Alpha));
  EXPECT_EQ(fade->duration, 0.3);
  mainScreen()->viewWillAppear(true);
  EXPECT_EQ(more->alpha(), 1);
  EXPECT_EQ(family->alpha(), 1);
}

TEST_F(MainScreenTest, TheShoppingShortcutPushesTodaysListWithTheBarButtonsFadedOut) {
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  auto cart = mainScreen()->view()->viewWithTag(BaseViewController::kShoppingCartButtonTag);
  // The shortcut lies in the main screen's own view, not in the bar like the other two buttons.
  ASSERT_TRUE(cart);
  ASSERT_TRUE(driver.tap(cart));
  driver.advance(0.5);
  EXPECT_EQ(mainScreen()->navigationController()->viewControllers().size(), 2u);
  EXPECT_TRUE(driver.hasText("购物清单"));
  EXPECT_EQ(bar().viewWithTag(BaseViewController::kMoreButtonTag)->alpha(), 0);
  // Its own back button leads back to the main screen, whose buttons return.
  ASSERT_TRUE(driver.tap(bar().viewWithTag(1004)));
  driver.advance(0.5);
  EXPECT_EQ(mainScreen()->navigationController()->viewControllers().size(), 1u);
  EXPECT_EQ(bar().viewWithTag(BaseViewController::kMoreButtonTag)->alpha(), 1);
  // The list's button is still found in the bar after the return. It is faded to 0, not removed,
  // or this lookup would give null.
  EXPECT_EQ(bar().viewWithTag(1004)->alpha(), 0);
}

TEST_F(MainScreenTest, ADetailNoticeWithoutContentPushesNothingAndLeavesTheButtonsShown) {
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Three incomplete forms: no user info at all, an empty one, and one with a name and a type but
  // nothing more. None may push a screen or fade the bar's buttons.
  center.post("pushtoYijiDetail");
  center.post("pushtoYijiDetail", platform::UserInfo{});
  center.post("pushtoYijiDetail", platform::UserInfo{{"name", std::string("我")}, {"yijiType", std::string("1")}});
  driver.settle();
  EXPECT_EQ(mainScreen()->navigationController()->viewControllers().size(), 1u);
  EXPECT_EQ(bar().viewWithTag(BaseViewController::kMoreButtonTag)->alpha(), 1);
}

TEST_F(MainScreenTest, TheUpdateCheckIsQuietForSevenDaysAfterAnOfferWasDeclined) {
  BaseViewController::persistNoNeedUpdateGuide();
  // Older than the server's version, so only the stored decline date can keep the offer away. Six
  // days fall within the quiet week, eight fall outside it.
  setAppVersion("0.9");
  logIn();
  storeDeclineDate(6 * 24h);
  launch();
  EXPECT_EQ(driver.currentAlert(), nullptr);
  // Eight days: the next main screen asks again, and the server's offer is shown.
  storeDeclineDate(8 * 24h);
  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
  ASSERT_TRUE(waitForAlert());
  // One request in total, although this is the second main screen: during the quiet days the first
  // one did not even ask the server.
  EXPECT_EQ(requestsFor("tavemo.kx.vercom"), 1);
  auto alert = driver.currentAlert();
  EXPECT_EQ(alert->title(), server->settings().updateMessage);
  EXPECT_EQ(alert->tag(), BaseViewController::kUpdateAlertTag);
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "去更新");

  // Declining stores the day on disk; going opens the link and forgets it.
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  // A second defaults object reads the same file, so this sees what was written to disk and not
  // just what the shared object holds in memory.
  auto stored = platform::UserDefaults(platform::UserDefaults::standard()->file()).dateForKey("appUpdateDate");
  // Exact equality holds because the environment's clock stands still until a test moves it.
  EXPECT_EQ(stored, platform::Clock::currentTime());
  // Eight days in seconds, counted from the decline just stored, so the quiet week is over again.
  env.clock().advanceBy(8 * 24 * 3600);
  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(requestsFor("tavemo.kx.vercom"), 2);
  ASSERT_TRUE(driver.tapAlertButton("去更新"));
  ASSERT_EQ(Application::shared().openedURLs().size(), 1u);
  EXPECT_EQ(Application::shared().openedURLs().front(), mainScreen()->msgLink());
  EXPECT_FALSE(platform::UserDefaults::standard()->objectForKey("appUpdateDate"));
}

TEST_F(MainScreenTest, AnUpToDateAppOrAnUnreachableServerShowsNothing) {
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  // Waits until the first check has reached the server. Stopping it earlier would leave the case
  // of equal versions untested.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return requestsFor("tavemo.kx.vercom") == 1; }, 30));
  server->stop();
  setAppVersion("0.9");
  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
  // Expected to run to its limit of 1, so the result is ignored. An alert that came late from
  // either check would be caught by the line below.
  platform::RunLoop::main().runUntil([&] { return driver.currentAlert() != nullptr; }, 1);
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(MainScreenTest, TheGuideShowsOncePerInstallationFadesOutAndStaysInTheTree) {
  logIn();
  launch();
  auto overlay = guide();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->frame(), (Rect{0, 20, 320, 460}));
  EXPECT_EQ(overlay->superview(), mainScreen()->navigationController()->view());
  EXPECT_EQ(overlay, mainScreen()->updateGuideView());
  EXPECT_TRUE(driver.isVisible(*overlay));
  EXPECT_FALSE(driver.hasText("welcome_login.png"));
  // Already on disk while the guide is still up: showing it is what counts, not dismissing it.
  EXPECT_EQ(platform::UserDefaults(platform::UserDefaults::standard()->file()).stringForKey("updateuserguide"), "1");

  // The driver finds an image by its file name as if it were text.
  ASSERT_TRUE(driver.tapText("welcome_iknow.png"));
  const Animation* fade = Animator::shared().last("Fade Out");
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->duration, 0.9);
  EXPECT_EQ(overlay->alpha(), 0);
  EXPECT_EQ(guide(), overlay);  // faded, not removed
  EXPECT_FALSE(driver.isVisible(*overlay));
  // The main screen under it takes touches again.
  EXPECT_TRUE(driver.tap(bar().viewWithTag(BaseViewController::kMoreButtonTag)));

  // The next start of the same installation shows no guide.
  delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
  // The old delegate goes before the application object is replaced, and its sync has ended by
  // then. The login and the defaults stay in the environment, as they would on a device.
  delegate.reset();
  env.environment().setObject<Application>(nullptr);  // a fresh application object, as at a start
  // Set again because the fixture's constructor set it on the application object that was just
  // dropped.
  Application::shared().setDeliversDeviceToken(false);
  launch();
  EXPECT_EQ(guide(), nullptr);
}

TEST_F(MainScreenTest, AFreshLoginSkipsTheGuide) {
  // Launched with nobody logged in, so the main screen is first built by the flip. The guide stays
  // away although this test never marked it as seen.
  launch();
  logIn();
  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
  driver.advance(1);
  ASSERT_TRUE(mainScreen());
  EXPECT_EQ(guide(), nullptr);
}

TEST_F(MainScreenTest, ReturningToTheForegroundRefreshesTheShelfAndTheBoard) {
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  // Succeeds only because launch() uses the delegate whose main screen makes the recording shelf.
  auto shelf = std::dynamic_pointer_cast<RecordingShelf>(mainScreen()->mainSceneViewController());
  ASSERT_TRUE(shelf);
  EXPECT_EQ(shelf->view()->superview(), mainScreen()->view());
  // Shown once at launch: the main screen asked for the shelf.
  EXPECT_EQ(shelf->calls, (std::vector<std::string>{"grabLatestSceneList", "viewWillAppear"}));
  shelf->calls.clear();
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  // The order differs from the launch: the shelf appears first and then fetches its list, and the
  // board reloads last.
  EXPECT_EQ(shelf->calls, (std::vector<std::string>{"viewWillAppear", "grabLatestSceneList", "reloadYiJiBoardData"}));
}

TEST_F(MainScreenTest, LeavingTheFamilyListReloadsTheBoardBeforeTheMainScreenShowsAgain) {
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  auto shelf = std::dynamic_pointer_cast<RecordingShelf>(mainScreen()->mainSceneViewController());
  ASSERT_TRUE(shelf);
  ASSERT_TRUE(driver.tap(bar().viewWithTag(BaseViewController::kRelationButtonTag)));
  driver.advance(ViewController::kTransitionDuration);
  ASSERT_EQ(mainScreen()->navigationController()->viewControllers().size(), 2u);
  // Cleared after the push, so the list holds only what the way back causes.
  shelf->calls.clear();
  // People may have changed there: the board asks for its data again.
  ASSERT_TRUE(driver.tapText("返回"));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(shelf->calls, (std::vector<std::string>{"reloadYiJiBoardData", "grabLatestSceneList", "viewWillAppear"}));
}

TEST_F(MainScreenTest, AStoredLoginWithoutItsAccountRowReachesTheWelcomeScreenOnceAndRegistersOnce) {
  // Undoes the fixture's setting, since this test counts device registrations.
  Application::shared().setDeliversDeviceToken(true);
  // The server knows the account but the local database has no row for it, so the launch finds a
  // user id without a user.
  logIn(false);
  launch();
  // Let every follow-up run: push registrations, flips, device registrations.
  for (int i = 0; i < 20; ++i) driver.advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(delegate->window()->rootViewController()));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  EXPECT_EQ(platform::UserDefaults(platform::UserDefaults::standard()->file()).stringForKey("userid"), std::nullopt);
  // No sync was set up for the broken login. The fixture's destructor checks for this null before
  // it waits.
  EXPECT_EQ(delegate->syncUpProcessor(), nullptr);
  // The welcome screen was there without a flip animation, so it did not replace a main screen
  // shown first.
  EXPECT_EQ(Animator::shared().last("View Flip"), nullptr);
  EXPECT_EQ(requestsFor("tavemo.device.register"), 1);
  auto devices = server->database().query("SELECT uid FROM devices");
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 1u);
  // The one registration carries uid 0 and not 1234, so the device was not registered to the
  // stored login.
  EXPECT_EQ(devices->front().at("uid"), "0");

  // A flip asked for later, by a logout or a missing row, changes nothing more.
  platform::NotificationCenter::defaultCenter().post("flipToLoginViewController");
  for (int i = 0; i < 5; ++i) driver.advance(1);
  EXPECT_EQ(Animator::shared().last("View Flip"), nullptr);
  EXPECT_EQ(requestsFor("tavemo.device.register"), 1);
}

TEST(NavigationButtonsTest, CustomButtonsAreThirtyHighAndAsWideAsTheirContentAndPadding) {
  test::TestEnvironment env;
  auto picture = platform::render::Image::named("back.png");
  ASSERT_TRUE(picture);
  auto byImage = makeCustomButtonByImage(picture);
  // The width is the picture's plus 16 points of padding. The height is 30 whatever the picture's
  // height.
  EXPECT_EQ(byImage->frame().size(), (Size{picture->size().width + 16, 30}));
  EXPECT_EQ(byImage->imageForState(ControlStateHighlighted), picture);
  ASSERT_TRUE(byImage->backgroundImageForState(ControlStateNormal));
  EXPECT_EQ(byImage->backgroundImageForState(ControlStateNormal)->leftCapWidth(), 5);
  EXPECT_EQ(byImage->backgroundImageForState(ControlStateHighlighted)->name(), "navButtonBgActive.png");

  auto shortTitle = makeCustomButtonByString("保存");
  auto longTitle = makeCustomButtonByString("一个很长很长很长很长很长的按钮标题");
  EXPECT_EQ(shortTitle->frame().height, 30);
  EXPECT_GT(shortTitle->frame().width, 24);
  // The title is measured within 100 points.
  EXPECT_LE(longTitle->frame().width, 124);
  EXPECT_GT(longTitle->frame().width, shortTitle->frame().width);
}

TEST_F(MainScreenTest, BarButtonsReplaceTheirTagAndFadeTogether) {
  BaseViewController::persistNoNeedUpdateGuide();
  logIn();
  launch();
  auto pushed = std::make_shared<ViewController>();
  // Pushed without animation, so the bar can be worked on at once.
  mainScreen()->navigationController()->pushViewController(pushed, false);
  auto first = makeCustomButtonByString("编辑");
  first->setTag(1004);
  setRightNavigationButton(*pushed, first);
  auto second = makeCustomButtonByString("完成");
  second->setTag(1004);
  setRightNavigationButton(*pushed, second);
  // The second button takes the place of the first, which has the same tag and leaves the bar.
  // Without that, a lookup by tag could return the old one.
  EXPECT_EQ(bar().viewWithTag(1004), second);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(second->frame().x + second->frame().width, 320);
  // A button 30 high is centred in the 44-point bar: (44 - 30) / 2 = 7.
  EXPECT_EQ(second->frame().y, 7);
  auto back = makeCustomButtonByImage(platform::render::Image::named("back.png"));
  back->setTag(1005);
  setLeftNavigationButton(*pushed, back);
  EXPECT_TRUE(pushed->navigationItem()->hidesBackButton());
  EXPECT_EQ(back->frame().x, 0);

  isShowNavigationButtons(*pushed, false, {1004, 1005});
  EXPECT_EQ(second->alpha(), 0);
  EXPECT_EQ(back->alpha(), 0);
  EXPECT_EQ(Animator::shared().last()->duration, 0.25);
  // Only the tags passed are touched: 1005 is left out here and stays faded. Hiding takes 0.25,
  // showing 0.3.
  isShowNavigationButtons(*pushed, true, {1004});
  EXPECT_EQ(second->alpha(), 1);
  EXPECT_EQ(back->alpha(), 0);
  EXPECT_EQ(Animator::shared().last()->duration, 0.3);
  customNavGoBack(*pushed);
  // Gives the pop's transition time to end before the top of the stack is compared.
  driver.advance(1);
  EXPECT_EQ(mainScreen()->navigationController()->topViewController(), mainScreen());
}

}  // namespace
}  // namespace tavemo
