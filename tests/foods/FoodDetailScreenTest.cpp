// The food detail through the driver: the page measured once and then shown at its height,
// message links opening the composer, and the picture row with good and bad files.

#include <gtest/gtest.h>

#include "foods/FoodPage.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Window.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// One food with a single advice, built anew on each call so that a test can change its copy. The
// advice's tag, the food's name and the description come back in the message test.
Json spinach() {
  return Json::parse(R"({"foodid": "7", "foodname": "菠菜",
    "advices": [{"color": "3", "tag": "忌", "title": "阳虚质少吃", "description": "菠菜性凉，阳虚怕冷的人少吃。", "msgtag": "【忌】"}],
    "choose": "叶片鲜绿。", "avoid": "先焯水。"})");
}

class FoodDetailScreenTest : public ::testing::Test {
 protected:
  // Whether messages can be sent is a setting outside the fixture, so the destructor sets it back
  // with nullopt for the tests that follow.
  FoodDetailScreenTest() {
    MessageComposeViewController::setCanSendText(true);
    window->makeKeyAndVisible();
  }
  ~FoodDetailScreenTest() override {
    // Lets pending work run out while the screen still exists, then drops the screen and runs
    // whatever that set off. This happens in the destructor body, before window and driver are
    // destroyed.
    platform::RunLoop::main().advance(10);
    window->setRootViewController(nullptr);
    platform::RunLoop::main().runUntilIdle();
    MessageComposeViewController::setCanSendText(std::nullopt);
  }
  std::shared_ptr<SupermarketDetailViewController> open(Json item) {
    auto screen = SupermarketDetailViewController::create(item, stringForKey(item, "foodname"), 18, nullptr);
    nav = std::make_shared<NavigationController>(screen);
    window->setRootViewController(nav);
    driver.settle();
    return screen;
  }

  // Both loads done: measured, then shown.
  bool waitForShownPage(const SupermarketDetailViewController& screen) {
    // (Settling lets the table rebuild its rows, which it does when it is laid out.)
    bool done = waitFor(driver, [&] { return screen.pageLoads() >= 2 && !screen.webView()->isLoading(); });
    EXPECT_TRUE(done) << "loads " << screen.pageLoads() << ", height " << screen.webViewHeight();
    return done;
  }

  // Declared first, so it is set up before the window and the driver and destroyed after them.
  TestEnvironment env;
  std::shared_ptr<Window> window = std::make_shared<Window>();
  UIDriver driver{window};
  std::shared_ptr<NavigationController> nav;
};

TEST_F(FoodDetailScreenTest, PageRowIsMeasuredThenShownAtItsHeight) {
  auto screen = open(spinach());
  auto table = screen->tableView();
  // The row starts at 206 with the web view hidden. Spinach's page must come out taller, or the
  // later checks could not tell a measured height from the starting one.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height, 206);
  EXPECT_TRUE(screen->webView()->isHidden());

  ASSERT_TRUE(waitForShownPage(*screen));
  double measured = screen->webViewHeight();
  EXPECT_GT(measured, 206);
  // Asks the loaded page itself for its height; the screen's value, the table row and the web
  // view's frame must all match it.
  EXPECT_EQ(std::stod(screen->webView()->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight")),
            measured);
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height, measured);
  EXPECT_EQ(screen->webView()->frame().height, measured);
  EXPECT_FALSE(screen->webView()->isHidden());
  // One load to measure and one to show. A third would mean that setting the height started
  // another load.
  EXPECT_EQ(screen->pageLoads(), 2);
  EXPECT_TRUE(driver.showsText("食用禁忌"));
}

TEST_F(FoodDetailScreenTest, MessageLinkOpensTheComposerWithTheAdvice) {
  auto screen = open(spinach());
  ASSERT_TRUE(waitForShownPage(*screen));
  ASSERT_TRUE(driver.perform(*screen->webView(), "tap link", "发短信"));
  driver.advance(1);
  auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
  ASSERT_TRUE(composer);
  // The body is put together from the advice's msgtag, the food's name, a colon, the description
  // and the sender's note with the app's display name.
  EXPECT_EQ(composer->body(), "【忌】菠菜：菠菜性凉，阳虚怕冷的人少吃。-发自" + platform::DeviceInfo::current().displayName);
}

TEST_F(FoodDetailScreenTest, BadPictureFilesLeaveTheSpinner) {
  fs::create_directories(SuperMarket::picturesFolder());
  // A JPEG start cut short, and 20 MB of noise under a JPEG signature.
  std::string truncated = "\xFF\xD8\xFF\xE0" + std::string(1200, '\x11');
  // 20 << 20 is 20,971,520 bytes. The signature alone makes the file look like a picture, so the
  // failure comes only when it is read as one.
  std::string huge = "\xFF\xD8\xFF\xE0" + std::string(20 << 20, '\x5A');
  for (const auto& [id, bytes] : {std::pair<std::string, std::string>{"7", truncated}, {"8", huge}}) {
    writeFile(*SuperMarket::picturePath(id), bytes);
    Json item = spinach();
    // The picture file is found by the food's id, so the second round needs the id its file was
    // written under.
    item["foodid"] = id;
    auto screen = open(item);
    EXPECT_EQ(screen->detailImg()->image(), nullptr) << id;
    // A picture that cannot be read must not hold up the web page below it.
    ASSERT_TRUE(waitForShownPage(*screen)) << "the page still loads";
  }
}

}  // namespace
}  // namespace tavemo::test
