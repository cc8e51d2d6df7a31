// The More menu and its web pages, driven as a person would use them: on the manual clock,
// with the local server on 127.0.0.1 where a page or the sign-out needs one.

#include <fstream>
#include <condition_variable>
#include <map>
#include <mutex>

#include "account/DataSyncUpProcessor.h"
#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/BaseViewController.h"
#include "app/WelcomeViewController.h"
#include "common/Json.h"
#include "more/MoreViewController.h"
#include "more/MoreWebViewController.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/device/Pasteboard.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controllers/ProgressHUD.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "protocol/Base64.h"
#include "server/LocalServer.h"
#include "server/http/SignedRequest.h"
#include "tests/support/AccountClient.h"
#include "tests/support/ClientServer.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;
using namespace platform::device;

// The texts of a view tree's labels, in order.
void collectTexts(const View& view, std::vector<std::string>& out) {
  // A view's own text comes before those of its children, so the list reads from the outside in
  // and follows the order of the subviews. This lets tests take the first text of a cell as its
  // title.
  if (auto label = dynamic_cast<const Label*>(&view)) out.push_back(label->text());
  for (const auto& child : view.subviews()) collectTexts(*child, out);
}
std::vector<std::string> texts(const View& view) {
  std::vector<std::string> out;
  collectTexts(view, out);
  return out;
}
// Looks only at direct children, while texts() goes through the whole tree. An image view without
// a picture still gives an entry, "(none)", so a missing picture fails a comparison instead of
// going unnoticed.
std::vector<std::string> pictures(const View& view) {
  std::vector<std::string> out;
  for (const auto& child : view.subviews())
    if (auto image = std::dynamic_pointer_cast<ImageView>(child))
      out.push_back(image->image() ? image->image()->name() : "(none)");
  return out;
}

// Shared setup for the menu's tests, on a store that is already migrated, so that signIn() can
// insert a user straight away. Tests call signIn() first if they need an account, then open(), and
// after that use table(), cell() and tapRow().
class MoreScreenTest : public test::ScreenTest {
 protected:
  MoreScreenTest() : ScreenTest(Store::Migrated) {}
  // The pasteboard is shared by the whole process. It is emptied before and after each test, so a
  // link copied in one test cannot satisfy another.
  void SetUp() override { Pasteboard::general().clear(); }
  void TearDown() override {
    // Removes the answer a test may have forced, so the next test starts without it.
    MessageComposeViewController::setCanSendText(std::nullopt);
    Pasteboard::general().clear();
  }

  void signIn(const std::string& uid, const std::string& secret, const std::string& email) {
    auto db = dao::getInstance();
    // Any older row for the same uid goes first, which allows a second call with a new secret
    // while the menu is open.
    db->deleteFrom("user", {{"uid", uid}});
    ASSERT_GT(db->insertInto("user", {{"uid", uid}, {"name", "我"}, {"password", secret}}), 0);
    ASSERT_TRUE(User::setCurrentUserID(uid, false, email));
  }
  // The menu presented over a first screen, as the main screen presents it.
  void open() {
    // The plain screen at the bottom is what should be visible again once the menu has been
    // closed.
    base_ = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    show(base_);
    more_ = std::make_shared<MoreViewController>();
    base_->topViewController()->presentModalViewController(std::make_shared<NavigationController>(more_), true);
    // The menu is presented with animation, and it counts as the visible screen only once that has
    // run on the manual clock.
    driver.advance(0.5);
    ASSERT_EQ(driver.visibleViewController(), more_);
  }
  // Valid only after open(), which creates the menu.
  TableView& table() const { return *more_->tableView(); }
  // The cell as the menu makes it, whether or not the row is scrolled into view.
  std::shared_ptr<TableViewCell> cell(int section, int row) const {
    return more_->cellForRowAtIndexPath(table(), {section, row});
  }
  bool tapRow(int section, int row) {
    // The result is kept until the clock has moved on, so callers get both: whether the row took
    // the tap, and a screen whose transition has had time to run.
    bool tapped = driver.tapRow(table(), {section, row});
    driver.advance(0.5);
    return tapped;
  }

  std::shared_ptr<NavigationController> base_;
  std::shared_ptr<MoreViewController> more_;
};

TEST_F(MoreScreenTest, TheMenuShowsThreeSectionsWithIconsHeadersTheVersionAndTheFooter) {
  auto device = platform::DeviceInfo::current();
  // Must be set before the menu opens. The row about the app shows it as "V 1.2".
  device.bundleVersion = "1.2";
  platform::DeviceInfo::setCurrent(device);
  signIn("7", "S", "me@example.com");
  open();
  NavigationBar& bar = *more_->navigationController()->navigationBar();
  EXPECT_EQ(bar.topItem()->title(), "更多");
  EXPECT_EQ(bar.tintColor(), Color::rgb(138, 174, 47));
  ASSERT_TRUE(bar.backgroundImage());
  EXPECT_EQ(bar.backgroundImage()->name(), "header.png");

  ASSERT_EQ(table().numberOfSections(), 3);
  // The expected titles by section and row. All five account rows are there because a user was
  // signed in before open().
  const std::vector<std::vector<std::string>> rows = {
      {"给安和记评分", "推荐给朋友", "意见反馈"},
      {"关于安和记", "官方微博", "友情链接"},
      {"修改密码", "修改邮箱", "退出所有设备", "退出登录", "删除账户"}};
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(table().numberOfRowsInSection(s), static_cast<int>(rows[s].size()));
    for (int r = 0; r < static_cast<int>(rows[s].size()); ++r) {
      auto c = cell(s, r);
      ASSERT_TRUE(c);
      // Only the first text is compared, because the row about the app carries the version as a
      // second one.
      EXPECT_EQ(texts(*c->contentView()).front(), rows[s][r]);
      EXPECT_EQ(c->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
      EXPECT_FALSE(c->accessoryView());  // the cell's own arrow
    }
  }
  // Icons only in the first section, the label moved beside them.
  const char* icons[] = {"reviewInAppStore.png", "shareToFriends.png", "feedback.png"};
  for (int r = 0; r < 3; ++r) {
    // The first check covers the picture placed in the cell, and the next one that a picture of
    // that name can really be loaded.
    EXPECT_EQ(pictures(*cell(0, r)->contentView()), std::vector<std::string>{icons[r]});
    EXPECT_TRUE(platform::render::Image::named(icons[r])) << icons[r];
  }
  EXPECT_TRUE(pictures(*cell(1, 1)->contentView()).empty());
  EXPECT_EQ(texts(*cell(1, 0)->contentView()), (std::vector<std::string>{"关于安和记", "V 1.2"}));
  EXPECT_EQ(texts(*cell(1, 1)->contentView()), std::vector<std::string>{"官方微博"});

  // No header over the first section; the others are titled.
  EXPECT_EQ(more_->heightForHeaderInSection(table(), 0).value_or(-1), 0);
  // The height above falls back to -1, so a height that is not given cannot pass for the expected
  // 0.
  EXPECT_FALSE(more_->viewForHeaderInSection(table(), 0));
  EXPECT_EQ(more_->heightForHeaderInSection(table(), 1).value_or(-1), 25);
  EXPECT_EQ(texts(*more_->viewForHeaderInSection(table(), 1)), std::vector<std::string>{"其他"});
  EXPECT_EQ(texts(*more_->viewForHeaderInSection(table(), 2)), std::vector<std::string>{"账号"});

  auto footer = table().tableFooterView();
  // Checked before use, because a table without a footer would give a null view to the lines
  // below.
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->frame().height, 50);
  EXPECT_EQ(pictures(*footer), std::vector<std::string>{"poweredByTavemo.png"});
  EXPECT_TRUE(platform::render::Image::named("poweredByTavemo.png"));

  // "关闭" takes the whole menu away.
  ASSERT_TRUE(driver.tapText("关闭"));
  driver.advance(0.6);
  EXPECT_EQ(driver.visibleViewController(), base_->topViewController());
}

TEST_F(MoreScreenTest, TheAccountRowsShowOnlyWhileSignedInAndEachOpensItsScreen) {
  // Opened without signIn(), so of the account rows only the one for signing out is there.
  open();
  ASSERT_EQ(table().numberOfRowsInSection(2), 1);
  EXPECT_EQ(more_->cellTitle()[2], std::vector<std::string>{"退出登录"});
  // Signed in while the menu is under another screen: the rows are there when it shows again.
  more_->navigationController()->pushViewController(std::make_shared<ViewController>(), false);
  driver.advance(0.5);
  signIn("7", "S", "me@example.com");
  // Coming back makes the menu appear again, and that is when the rows are rebuilt. Signing in
  // alone does not have to change a menu that is covered.
  more_->navigationController()->popViewControllerAnimated(false);
  driver.advance(0.5);
  ASSERT_EQ(table().numberOfRowsInSection(2), 5);
  // The title has to be the cell's first subview. If a picture were placed before it, the cast
  // would give null and the test would stop.
  auto deleteTitle = std::dynamic_pointer_cast<Label>(cell(2, 4)->contentView()->subviews().front());
  ASSERT_TRUE(deleteTitle);
  EXPECT_EQ(deleteTitle->text(), "删除账户");
  EXPECT_EQ(deleteTitle->textColor(), Color::rgb(196, 48, 43));  // the one that cannot be undone

  // Row 3, "退出登录", is left out because it asks with an alert instead of opening a screen.
  // SignOutTest covers it.
  const std::pair<int, const char*> rows[] = {{0, "修改密码"}, {1, "修改邮箱"}, {2, "退出所有设备"}, {4, "删除账户"}};
  for (const auto& [row, title] : rows) {
    ASSERT_TRUE(tapRow(2, row)) << title;
    driver.advance(0.5);
    auto screen = driver.visibleViewController();
    ASSERT_TRUE(screen) << title;
    // Each screen carries the title of the row that opened it, so the same text serves for both
    // checks.
    EXPECT_EQ(screen->title(), title);
    // Modal in a navigation controller of its own, over the menu; "取消" comes back.
    EXPECT_NE(screen->navigationController(), more_->navigationController());
    ASSERT_TRUE(driver.tapText("取消")) << title;
    // The closing animation has to finish before the menu is visible again and the next row can be
    // tapped.
    driver.advance(1);
    EXPECT_EQ(driver.visibleViewController(), more_) << title;
  }
}

// The four links, checked as the server checks a request: application key, signature and
// time; then what they carry.
class PageLinkTest : public MoreScreenTest {
 protected:
  // Cuts the host, path and question mark off the link and hands the remaining query to the
  // server's own verifier. Each failure is recorded with the link and gives nullopt, so callers
  // must test the result before reading it.
  std::optional<server::SignedRequest> verified(const std::string& url, const std::string& path) {
    const Settings settings = Settings::current();
    const std::string prefix = settings.mobileHost + path + "?";
    if (!url.starts_with(prefix)) {
      ADD_FAILURE() << url << " does not start with " << prefix;
      return std::nullopt;
    }
    // The verifier reads the time from the platform's clock. When a test moves that clock forward,
    // the time at which links are checked moves with it.
    server::RequestVerifier verifier(settings.appKey, settings.appSecret, 300,
                                     [] { return platform::Clock::currentTime(); });
    auto verdict = verifier.verify(url.substr(prefix.size()));
    if (!verdict.request) ADD_FAILURE() << verdict.failure << " for " << url;
    return verdict.request;
  }
  // An empty uid means that nobody is signed in. The server then reads the user as "0", and the
  // link itself must contain neither uid nor usecret.
  void expectLinks(const std::string& uid, const std::string& email) {
    const std::map<std::string, std::pair<std::string, std::string>> pages = {
        {"feedback", {"/kx/feedback", "tavemo.page.feedback"}},
        {"about", {"/kx/about2", "tavemo.page.about"}},
        {"weibo", {"/kx/weibo", "tavemo.page.weibo"}},
        {"links", {"/kx/friendlink", "tavemo.page.friendlink"}},
    };
    // Together with the lookup of each key below, equal sizes prove that the menu has these four
    // links and no others.
    ASSERT_EQ(more_->urls().size(), pages.size());
    for (const auto& [key, page] : pages) {
      // Adds the page's key to every failure message inside the loop, including those from
      // verified().
      SCOPED_TRACE(key);
      auto link = more_->urls().find(key);
      ASSERT_NE(link, more_->urls().end());
      auto request = verified(link->second, page.first);
      ASSERT_TRUE(request);
      EXPECT_EQ(request->method, page.second);
      EXPECT_FALSE(request->cacheable());
      EXPECT_EQ(request->uid, uid.empty() ? "0" : uid);
      EXPECT_EQ(request->parameter("email"), email);
      // The access secret never travels as the "password" parameter.
      EXPECT_TRUE(request->parameters.contains("password"));
      // The parameter must be present but empty. Checking the value alone could not tell an empty
      // parameter from one that was left out.
      EXPECT_EQ(request->parameter("password"), "");
      if (uid.empty()) {
        EXPECT_EQ(link->second.find("&uid="), std::string::npos);
        EXPECT_EQ(link->second.find("&usecret="), std::string::npos);
      }
    }
  }
};

TEST_F(PageLinkTest, WithASignedInUserEveryLinkIsSignedWithTheAccountAndRebuiltOnEachAppearance) {
  signIn("7", "FIRSTSECRET", "me@example.com");
  open();
  expectLinks("7", "me@example.com");
  // The secret the user was stored with comes back out of the verified link, so the account's row
  // is what the signing used.
  EXPECT_EQ(verified(more_->urls().at("about"), "/kx/about2")->usecret, "FIRSTSECRET");
  // A copy, because the menu rebuilds its links when it shows again and the old text is needed for
  // comparison.
  const std::string before = more_->urls().at("about");

  // A new secret while a page is open: the menu signs with it when it shows again.
  ASSERT_TRUE(tapRow(1, 0));
  signIn("7", "SECONDSECRET", "me@example.com");
  // A minute passes as well, so the link would differ through its time alone. The check of usecret
  // at the end is what proves that the new secret is used.
  env.clock().advanceBy(60);
  more_->navigationController()->popViewControllerAnimated(false);
  driver.advance(0.5);
  ASSERT_EQ(driver.visibleViewController(), more_);
  // The rebuilt links must all pass the full check again, at the clock's new time.
  expectLinks("7", "me@example.com");
  EXPECT_NE(more_->urls().at("about"), before);
  EXPECT_EQ(verified(more_->urls().at("about"), "/kx/about2")->usecret, "SECONDSECRET");
}

TEST_F(PageLinkTest, WithoutASignedInUserTheLinksCarryNoUser) {
  open();
  expectLinks("", "");
}

TEST_F(MoreScreenTest, SharingUsesTheComposerWhenThereIsOneAndOtherwiseOffersToCopyTheLink) {
  Settings settings = Settings::current();
  // This address is only copied and compared, and nothing is fetched from it.
  settings.shareLink = "http://127.0.0.1:1/kx/app?from=share";
  Settings::setCurrent(settings);
  signIn("7", "S", "me@example.com");
  open();

  // Forces the case of a device that cannot send messages. The test then goes through four
  // outcomes: the copy offer refused, the copy offer taken, a message sent and a message
  // cancelled.
  MessageComposeViewController::setCanSendText(false);
  ASSERT_TRUE(tapRow(0, 1));
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "推荐给朋友");
  EXPECT_EQ(alert->message(), platform::localizedString("MoreViewController.share.msg"));
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  // Refusing must leave the pasteboard without any text, which holds only because SetUp() emptied
  // it.
  EXPECT_FALSE(Pasteboard::general().string());
  ASSERT_TRUE(tapRow(0, 1));
  ASSERT_TRUE(driver.tapAlertButton("复制"));
  // The pasteboard receives the link from the settings, not the message shown in the alert.
  EXPECT_EQ(Pasteboard::general().string().value_or(""), "http://127.0.0.1:1/kx/app?from=share");
  EXPECT_EQ(driver.visibleViewController(), more_);

  MessageComposeViewController::setCanSendText(true);
  ASSERT_TRUE(tapRow(0, 1));
  auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body(), platform::localizedString("MoreViewController.share.msg"));
  // The composer is shown with the default status bar. The menu's black one has to come back after
  // sending and also after cancelling.
  EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::Default);
  // The message gets a recipient before "send" is performed.
  ASSERT_TRUE(driver.typeText("13800138000"));
  ASSERT_TRUE(driver.perform(composer->view(), "send"));
  driver.advance(0.6);
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "短信已发送");
  ASSERT_TRUE(driver.tapAlertButton("知道了"));
  EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::BlackOpaque);
  EXPECT_EQ(driver.visibleViewController(), more_);

  // Cancelled: no alert, and the status bar goes back all the same.
  ASSERT_TRUE(tapRow(0, 1));
  // The variable is filled again, because this is a new presentation and the earlier composer has
  // been closed.
  composer = std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.perform(composer->view(), "cancel"));
  driver.advance(0.6);
  EXPECT_FALSE(driver.currentAlert());
  EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::BlackOpaque);
  EXPECT_EQ(driver.visibleViewController(), more_);
}

TEST_F(MoreScreenTest, RatingOpensTheReviewPageOfTheSettings) {
  Settings settings = Settings::current();
  // Taken from the settings at the time of the tap or before it, so it is set ahead of open().
  settings.reviewPage = "http://127.0.0.1:1/review/app";
  Settings::setCurrent(settings);
  open();
  // The list of opened addresses belongs to the shared application object. It is emptied so that
  // the comparison below can demand exactly one entry.
  Application::shared().clearOpenedURLs();
  ASSERT_TRUE(tapRow(0, 0));
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{"http://127.0.0.1:1/review/app"});
  EXPECT_EQ(driver.visibleViewController(), more_);
}

// The pages come from the local server through a proxy that can cut a connection.
class MorePageTest : public MoreScreenTest {
 protected:
  void SetUp() override {
    // The steps depend on each other: the server has to run before the proxy can be given its
    // port, and the settings need the proxy's address. All three hosts point at the proxy, so
    // every page request can be cut or counted there.
    MoreScreenTest::SetUp();
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    server_ = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(server_->start(error)) << error;
    proxy_ = std::make_unique<test::FaultProxy>(server_->port());
    Settings s = Settings::current();
    s.requestEndpoint = s.imageHost = s.mobileHost = proxy_->baseUrl();
    // The links are signed with the server's own key and secret, or it would refuse them.
    s.appKey = server_->settings().appKey;
    s.appSecret = server_->settings().appSecret;
    Settings::setCurrent(s);
  }
  // Gives null when the visible screen is not a web page. Callers that go on to use it must check
  // this first.
  std::shared_ptr<MoreWebViewController> page() const {
    return std::dynamic_pointer_cast<MoreWebViewController>(driver.visibleViewController());
  }
  bool waitForLoadToEnd() {
    // Looks up the page at every turn, so a web page has to stay visible during the wait. The
    // result is false if loading has not ended within the limit of 60.
    return platform::RunLoop::main().runUntil([&] { return !page()->mainWebView()->isLoading(); }, 60);
  }

  std::unique_ptr<server::LocalServer> server_;
  // Declared after the server, so it is destroyed first and does not outlive the server it
  // forwards to.
  std::unique_ptr<test::FaultProxy> proxy_;
};

TEST_F(MorePageTest, APageThatCannotBeFetchedShowsTheAlertAndRefreshTriesAgain) {
  // A real account on the server is needed here, because the last part expects the server to
  // accept the signed link. The local signIn() would only write a row into the store.
  ASSERT_FALSE(test::signInWithServer("page@example.com", "secret-123", true).empty());
  open();
  // Set before the tap, so the first request for the page is already cut.
  proxy_->setFault("GET /kx/about2", test::FaultProxy::Fault::CutBeforeForward);
  // Uses the driver directly, because the class's own tapRow() would also move the clock by half a
  // second. The overlay might then have faded before it is checked.
  ASSERT_TRUE(driver.tapRow(table(), {1, 0}));
  auto about = page();
  ASSERT_TRUE(about);
  // Pushed, the page wears the row's title at once.
  EXPECT_EQ(about->title(), "关于安和记");
  EXPECT_EQ(about->webViewHeight(), 416);
  EXPECT_EQ(about->mainWebView()->frame(), (Rect{0, 0, 320, 416}));
  // The page loads the very link the menu holds, with its signature, and does not build one of its
  // own.
  EXPECT_EQ(about->url(), more_->urls().at("about"));
  // The overlay is made when the load starts and goes only once it has faded on the manual
  // clock; whether the cut has already been reported (and the fade begun) is up to the threads.
  ASSERT_TRUE(about->progressOverlay());

  ASSERT_TRUE(waitForLoadToEnd());
  // The load ends on the run loop, but the alert and the overlay's fade need the manual clock to
  // move.
  driver.advance(0.5);
  ASSERT_TRUE(driver.currentAlert());
  EXPECT_EQ(driver.currentAlert()->title(), "网络不给力，请稍后再试");
  EXPECT_FALSE(about->progressOverlay());  // faded and removed
  ASSERT_TRUE(driver.tapAlertButton("知道了"));
  // Closing the alert keeps the page open, so its refresh button can be used.
  EXPECT_EQ(page(), about);

  proxy_->clearFault();
  auto refresh = about->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->systemItem(), BarButtonSystemItem::Refresh);
  // A value other than 0 is stored on purpose, so that finding 0 after the refresh shows that the
  // load has reset it.
  platform::UserDefaults::standard()->setInteger(3, MoreWebViewController::kCacheModelKey);
  ASSERT_TRUE(driver.tap(refresh->view(BarKind::NavigationBar)));
  // A refresh brings up a new overlay, since the first one has been removed.
  ASSERT_TRUE(about->progressOverlay());
  ASSERT_TRUE(waitForLoadToEnd());
  driver.advance(0.5);
  EXPECT_FALSE(driver.currentAlert());
  EXPECT_FALSE(about->progressOverlay());
  EXPECT_EQ(platform::UserDefaults::standard()->integerForKey(MoreWebViewController::kCacheModelKey), 0);
  // The server took the signed link for the account: its about page, not its refusal.
  EXPECT_TRUE(driver.showsText("关于我们")) << about->mainWebView()->visibleText();
  EXPECT_EQ(about->title(), "关于安和记");  // pages do not retitle the screen
  EXPECT_GE(proxy_->forwarded("GET /kx/about2"), 1);
}

TEST_F(MorePageTest, FeedbackOpensUnderItsOwnTitleAndAWebPageStartsAsLoading) {
  EXPECT_EQ(MoreWebViewController("withNavBar").title(), "载入中");
  // The height depends on the kind given to the constructor: 460 for "full" and 366 for an unknown
  // kind such as "other". The pages opened from the menu have 416.
  EXPECT_EQ(MoreWebViewController("full").webViewHeight(), 460);
  EXPECT_EQ(MoreWebViewController("other").webViewHeight(), 366);
  // Until it is given another address, a page points at the home page from the settings.
  EXPECT_EQ(MoreWebViewController("other").url(), Settings::current().homePageURL());
  signIn("7", "S", "me@example.com");
  open();
  ASSERT_TRUE(driver.tapRow(table(), {0, 2}));
  auto feedback = page();
  ASSERT_TRUE(feedback);
  // The row reads "意见反馈" but its page is titled "建议反馈", so this row does not pass its own text on
  // as the page's title.
  EXPECT_EQ(feedback->title(), "建议反馈");
  EXPECT_EQ(feedback->url(), more_->urls().at("feedback"));
  ASSERT_TRUE(waitForLoadToEnd());
  driver.advance(0.5);
  // Exactly one request went through, so opening the page does not load it twice.
  EXPECT_EQ(proxy_->forwarded("GET /kx/feedback"), 1);
}

// Signing out from the menu the main screen opens: the real application object swaps the
// worlds when the sign-out is done.
class SignOutTest : public ::testing::Test {
 protected:
  // Switched off before any launch, so the application object does not hand over a device token
  // during these tests.
  SignOutTest() { Application::shared().setDeliversDeviceToken(false); }
  ~SignOutTest() override {
    // The order matters. Held uploads are let go first, because the queues below could not finish
    // while the server keeps their answers back. Then the run loop delivers what the finished work
    // has left for the main thread, and only after that are the menu and the delegate released.
    releaseUploads();
    // A test may stop before the launch, so both the delegate and its processor can be missing
    // here.
    if (delegate && delegate->syncUpProcessor()) delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    if (more && more->uploadProcessor()) more->uploadProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().advance(10);
    more.reset();
    delegate.reset();
  }
  // The endpoint on a port where nothing listens any more.
  void serverDown() {
    Settings s = Settings::current();
    s.requestEndpoint = s.imageHost = s.mobileHost = test::goneServerUrl();
    Settings::setCurrent(s);
  }
  // The local server, holding every upload's answer until releaseUploads().
  void serverHoldingUploads() {
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    // The server calls this with the name of each method it is about to answer. Only the upload is
    // held back, and other requests pass at once.
    options.answerFault = [this](const std::string& method) {
      if (method == "tavemo.userinfo.upload") {
        std::unique_lock lock(gateMutex);
        // The count goes up and is announced before the wait begins, so a test can tell that an
        // upload has arrived while it is still being held.
        ++uploads;
        gate.notify_all();
        // Waiting gives up the mutex, so releaseUploads() can take it. The flag stays true
        // afterwards, so later uploads are not held at all.
        gate.wait(lock, [&] { return released; });
      }
      // Once released, the upload gets its normal answer. It is late but not broken.
      return server::LocalServer::AnswerFault::None;
    };
    localServer = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(localServer->start(error)) << error;
    Settings s = Settings::current();
    s.requestEndpoint = s.imageHost = s.mobileHost = localServer->baseUrl();
    // Requests are signed with the key and secret of this server, which has only just been made.
    s.appKey = localServer->settings().appKey;
    s.appSecret = localServer->settings().appSecret;
    Settings::setCurrent(s);
  }
  // Harmless to call more than once: a test may call it, and the destructor does so again.
  void releaseUploads() {
    std::lock_guard lock(gateMutex);
    released = true;
    gate.notify_all();
  }
  void launchSignedIn() {
    dao db;
    db.DBVersionUpdateTo("2");
    // The user has an unsent change, so there is something for a sign-out to upload. Tests read
    // the same flag later to see whether it went through.
    ASSERT_GT(db.insertInto("user", {{"uid", "7"}, {"name", "我"}, {"password", "S"}, {"has_local_change", "1"}}), 0);
    ASSERT_TRUE(User::setCurrentUserID("7", false, "me@example.com"));
    delegate = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(delegate);
    ASSERT_TRUE(Application::shared().launch());
    // The window exists only after the launch, so the driver is made again for it here.
    driver = UIDriver(delegate->window());
    driver.advance(1.1);  // past the splash
    ASSERT_TRUE(std::dynamic_pointer_cast<BaseViewController>(driver.visibleViewController()));
  }
  // Expects the main screen to be visible, as launchSignedIn() leaves it. The menu it finds is
  // kept in "more" for the other helpers.
  void openMenu() {
    ASSERT_TRUE(driver.tap(driver.viewWithTag(BaseViewController::kMoreButtonTag)));
    driver.advance(0.6);
    more = std::dynamic_pointer_cast<MoreViewController>(driver.visibleViewController());
    ASSERT_TRUE(more);
  }
  void askToSignOut() {
    // Row 3 of section 2 is "退出登录" when a user is signed in. The menu has to be the visible
    // screen.
    ASSERT_TRUE(driver.tapRow(*more->tableView(), {2, 3}));
    driver.advance(0.3);
    ASSERT_TRUE(driver.currentAlert());
    // The alert names the account being signed out by its address.
    EXPECT_EQ(driver.currentAlert()->title(), "me@example.com");
  }

  test::TestEnvironment env;
  std::unique_ptr<server::LocalServer> localServer;
  std::mutex gateMutex;
  std::condition_variable gate;
  bool released = false;
  int uploads = 0;
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<MoreViewController> more;
  UIDriver driver;
};

TEST_F(SignOutTest, TheAlertsSecondButtonChangesNothing) {
  serverDown();
  launchSignedIn();
  openMenu();
  askToSignOut();
  // Tapped by position, not by text. Button 1 is the one that backs out.
  ASSERT_TRUE(driver.tapAlertButton(1));
  driver.advance(0.5);
  EXPECT_FALSE(driver.currentAlert());
  // No processor exists, so the upload that comes before a sign-out was not even prepared.
  EXPECT_FALSE(more->uploadProcessor());
  EXPECT_TRUE(User::isAlreadyLoggedIn());
  EXPECT_EQ(driver.visibleViewController(), more);
  EXPECT_EQ(dao::getInstance()->selectFrom("user", {{"uid", "7"}})[0]["has_local_change"], "1");
}

TEST_F(SignOutTest, WithTheServerDownSigningOutStillReachesTheWelcomeScreen) {
  serverDown();
  launchSignedIn();
  openMenu();
  askToSignOut();
  ASSERT_TRUE(driver.tapAlertButton("退出登录"));
  // The processor is there as soon as the button has been tapped, before any of its work has
  // finished.
  ASSERT_TRUE(more->uploadProcessor());
  // The background work is waited for first. The clock is moved afterwards, because the change of
  // screens happens on the main thread.
  more->uploadProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
  driver.advance(1.0);
  // A failed upload does not hold the user back: the account is signed out and the welcome screen
  // shows.
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // What could not go stays marked for the next sign-in.
  EXPECT_EQ(dao::getInstance()->selectFrom("user", {{"uid", "7"}})[0]["has_local_change"], "1");
}

TEST_F(SignOutTest, ASecondTapWhileTheFirstSignOutRunsStartsNoSecondRun) {
  // The launch's own sync finds no server; the sign-out's upload finds one that holds it.
  serverDown();
  launchSignedIn();
  // The launch's own sync must be over before the settings point at the new server. Otherwise its
  // upload could be held and counted as well.
  delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
  serverHoldingUploads();
  // Counts how often the application is told to go to the login screen. It is declared before the
  // observer that refers to it.
  int flips = 0;
  auto flipped = platform::NotificationCenter::defaultCenter().addObserver(
      "flipToLoginViewController", [&](const platform::Notification&) { ++flips; });
  openMenu();
  askToSignOut();
  ASSERT_TRUE(driver.tapAlertButton("退出登录"));
  auto processor = more->uploadProcessor();
  ASSERT_TRUE(processor);
  {
    // The lock lives only in this block. releaseUploads() takes the same mutex later and would
    // never get it if the test still held it.
    std::unique_lock lock(gateMutex);
    // Goes on only when the first upload is really waiting in the server, so the second tap is
    // sure to fall into a running sign-out.
    ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(30), [&] { return uploads == 1; }));
  }
  // Keeping the pointer also keeps the object alive, so a new transmitter could not turn up at the
  // same address and pass the comparison below.
  const auto firstTransmitter = processor->transmitter();
  ASSERT_TRUE(firstTransmitter);

  // The upload is still held: the menu is still there to be tapped again.
  askToSignOut();
  // The alert appears again and takes the tap, but the processor must stay the same one.
  ASSERT_TRUE(driver.tapAlertButton("退出登录"));
  EXPECT_EQ(more->uploadProcessor(), processor);
  releaseUploads();
  // The uploads have just been released, and only because of that can this wait come to an end.
  processor->operationQueue().waitUntilAllOperationsAreFinished();
  driver.advance(1.0);
  EXPECT_EQ(processor->transmitter().get(), firstTransmitter.get());
  // One flip and one upload for two confirmed taps: the second one added nothing.
  EXPECT_EQ(flips, 1);
  // The counter is written on the server's side under this mutex, so it is read under it too.
  std::lock_guard lock(gateMutex);
  EXPECT_EQ(uploads, 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));
  EXPECT_FALSE(User::isAlreadyLoggedIn());
}

// Another device signs the account out everywhere: this one, running, is refused at its next
// signed request and returns to the welcome screen with the server's text; its edit does not
// reach the server.
TEST_F(SignOutTest, SignedOutEverywhereElsewhereTheNextSyncReturnsToTheWelcomeScreen) {
  server::LocalServer::Options options;
  options.dataDir = env.root() / "server";
  options.passwordIterations = 1000;
  localServer = std::make_unique<server::LocalServer>(options);
  std::string error;
  ASSERT_TRUE(localServer->start(error)) << error;
  // Two sets of settings for the same server, "PHONE" here and "TABLET" further down, play the two
  // devices.
  Settings s = test::clientSettingsFor(*localServer, "PHONE", "Linux x86_64,6.1");
  Settings::setCurrent(s);
  dao::getInstance()->DBVersionUpdateTo("2");
  // The account is created on the server, which gives the client a secret that the server can
  // later refuse.
  const std::string uid = test::signInWithServer("mei@example.com", "secret-123", true);
  ASSERT_FALSE(uid.empty());
  delegate = std::make_shared<AppDelegate>();
  Application::shared().setDelegate(delegate);
  ASSERT_TRUE(Application::shared().launch());
  driver = UIDriver(delegate->window());
  driver.advance(1.1);
  delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
  // The launch's sync has to be completely finished, with the transmitter idle again. If it were
  // still running, the refusal could reach it and not the later sync that this test is about.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return delegate->syncUpProcessor()->transmitter()->state() == DataTransmitter::State::Idle; }, 60));
  ASSERT_TRUE(std::dynamic_pointer_cast<BaseViewController>(driver.visibleViewController()));

  // The tablet, holding the same secret, signs out everywhere.
  const std::string secret = dao::getInstance()->selectFrom("user", {{"uid", uid}}).at(0)["password"];
  // Built with its own settings, so the current ones stay those of the phone.
  HiRequest tablet(test::clientSettingsFor(*localServer, "TABLET", "Linux x86_64,6.1"));
  tablet.setMethod("tavemo.user.signOutEverywhere");
  tablet.setParameterForKey("uid", uid);
  // The typed password goes along as a parameter, while the secret set below with setUsecret() is
  // what belongs to the signed-in device.
  tablet.setParameterForKey("password", "secret-123");
  tablet.setUid(uid);
  tablet.setUsecret(secret);
  // Called after all parameters, the uid and the secret have been set, since the address is made
  // from them. The next line reads it.
  tablet.makeURL();
  Json out = test::packetOf(platform::http::HttpClient::shared().getSync(platform::http::Request(tablet.url())));
  ASSERT_EQ(stringForKey(out, "status"), "success") << jsonText(out);

  // The edit is made after the tablet's request and marked as unsent, so the next sync has
  // something to send with a secret that no longer counts.
  dao::getInstance()->update("user", {{"name", "这台手机改的"}, {"has_local_change", "1"}}, {{"uid", uid}});
  // Coming back to the foreground starts the sync that will be refused.
  delegate->willEnterForeground();
  delegate->syncUpProcessor()->operationQueue().waitUntilAllOperationsAreFinished();
  driver.advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<WelcomeViewController>(driver.visibleViewController()));
  ASSERT_TRUE(driver.currentAlert());
  // The text comes with the server's refusal and stays visible over the welcome screen.
  EXPECT_EQ(driver.currentAlert()->title(), "用户验证失败，请重新登录");
  EXPECT_FALSE(User::isAlreadyLoggedIn());
  // Read straight from the server's database: the name is still empty, so the phone's edit was not
  // stored.
  auto remote = localServer->database().query("SELECT name FROM accounts WHERE uid = ?", {uid});
  ASSERT_TRUE(remote && remote->size() == 1u);
  EXPECT_EQ(remote->front().at("name"), "");
}

}  // namespace
}  // namespace tavemo
