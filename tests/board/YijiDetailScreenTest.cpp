// The dos-and-don'ts detail: sections, row heights, the templates, the edit menu, the composer.

#include "board/YijiDetailCell.h"
#include "board/YijiDetailViewController.h"
#include "platform/device/Pasteboard.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ScreenRegistry.h"
#include "platform/ui/controls/MenuController.h"
#include "tests/support/ScreenTest.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using namespace platform::device;

Json item(const std::string& title, const std::string& desc) { return {{"title", title}, {"desc", desc}}; }

// Shows the detail for one person inside a navigation controller. The contents are two lists whose
// position is the table section: 0 for what suits, 1 for what does not.
class YijiDetailScreenTest : public ScreenTest {
 protected:
  YijiDetailScreenTest() : ScreenTest(Store::Migrated) {}
  void SetUp() override {
    // The pasteboard and the analytics are shared by the whole process; left uncleared, the copies
    // and events of one test would count in the next.
    Pasteboard::general().clear();
    platform::Analytics::shared().clear();
    // Filled before the screen is shown. The item 早睡 has no explanation on purpose, to give a row
    // of the least height.
    detail->contents = Json::array({Json::array({item("吃梨", "润肺生津，秋燥时最宜。"), item("早睡", ""),
                                                 item("散步", "饭后缓行百步，助脾胃运化。")}),
                                    Json::array({item("熬夜", "耗伤阴血。"), item("冷饮", "伤脾阳。")})});
    detail->setTitle("妈妈");
    show(std::make_shared<NavigationController>(detail));
  }
  void TearDown() override {
    // The menu is shared too, so it is hidden and emptied. Passing nullopt below takes back the
    // test's own answer to whether texts can be sent.
    MenuController::shared().setMenuVisible(false);
    MenuController::shared().setMenuItems({});
    MessageComposeViewController::setCanSendText(std::nullopt);
  }

  std::shared_ptr<YijiDetailViewController> detail = std::make_shared<YijiDetailViewController>();
};

TEST_F(YijiDetailScreenTest, TwoSectionsWithTheirItemsAndRowsAsHighAsTheExplanation) {
  auto table = detail->tableView();
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  EXPECT_TRUE(driver.hasText("吃梨"));
  EXPECT_TRUE(driver.hasText(platform::localizedString("YijiDetailViewController.sectionTitleLabel.suitable")));
  // Section 0, row 1 is 早睡 without an explanation, so the height is the base of 58; the row before
  // it has one and must be higher.
  EXPECT_EQ(*detail->heightForRowAtIndexPath(*table, {0, 1}), 58);
  EXPECT_GT(*detail->heightForRowAtIndexPath(*table, {0, 0}), 58);
  // The cast also checks the cell's class: a cell of another kind gives null and stops the test
  // here.
  auto cell = std::dynamic_pointer_cast<YijiDetailCell>(table->cellForRowAtIndexPath({1, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->descTitle->textColor(), YijiDetailViewController::sectionColor(1));
  // Row and section grounds stretch by their middle row only, so their edges stay one point.
  EXPECT_TRUE(driver.hasText("320_3_light_border.png"));
  EXPECT_TRUE(driver.hasText("320_3_light_section.png"));
  auto ground = YijiDetailCell::stretchedVertically("320_3_light_border_active.png");
  ASSERT_TRUE(ground);
  EXPECT_EQ(ground->topCapHeight(), 1);
}

TEST_F(YijiDetailScreenTest, ARowOfTheSecondSectionIsCopiedAndSentWithItsTemplate) {
  MessageComposeViewController::setCanSendText(true);
  // Section 1, row 1 is 冷饮, the second item of the second list, so the template for unsuitable
  // things has to be used.
  ASSERT_TRUE(driver.tapRow(*detail->tableView(), {1, 1}));
  std::string expected = platform::formatText(
      platform::localizedString("YijiDetailViewController.template.notSuitable"), {"冷饮", "伤脾阳。"});
  EXPECT_EQ(detail->message, expected);
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"拷贝", "发短信"}));
  ASSERT_TRUE(chooseMenuItem("拷贝"));
  EXPECT_EQ(Pasteboard::general().string().value_or(""), expected);

  std::vector<std::string> posted;
  auto hide = platform::NotificationCenter::defaultCenter().addObserver(
      "hideBlackTabBar", [&](const platform::Notification& n) { posted.push_back(n.name); });
  auto showBar = platform::NotificationCenter::defaultCenter().addObserver(
      "showBlackTabBar", [&](const platform::Notification& n) { posted.push_back(n.name); });
  // Tapped again, since the first menu was used up by copying.
  ASSERT_TRUE(driver.tapRow(*detail->tableView(), {1, 1}));
  ASSERT_TRUE(chooseMenuItem("发短信"));
  // Half a second lets the composer finish appearing, and later disappearing, before the visible
  // screen is asked for.
  driver.advance(0.5);
  auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(ScreenRegistry::visibleViewController(*window));
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body(), expected);
  // Nothing is recorded while the composer is open. The event comes when it closes, even though
  // the text was cancelled.
  EXPECT_TRUE(platform::Analytics::shared().events("SMS_YIJI").empty());
  composer->cancel();
  driver.advance(0.5);
  EXPECT_EQ(ScreenRegistry::visibleViewController(*window), detail);
  EXPECT_EQ(platform::Analytics::shared().events("SMS_YIJI").size(), 1u);
  // One notification each, in this order: the bar is hidden for the composer and comes back after
  // it.
  EXPECT_EQ(posted, (std::vector<std::string>{"hideBlackTabBar", "showBlackTabBar"}));
}

TEST_F(YijiDetailScreenTest, WithoutTextMessagingOnlyCopyIsOffered) {
  MessageComposeViewController::setCanSendText(false);
  ASSERT_TRUE(driver.tapRow(*detail->tableView(), {0, 0}));
  // The message is prepared even when it cannot be sent, because copying uses the same text.
  EXPECT_EQ(detail->message, platform::formatText(platform::localizedString("YijiDetailViewController.template.suitable"),
                                                  {"吃梨", "润肺生津，秋燥时最宜。"}));
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"拷贝"}));
}

}  // namespace
}  // namespace tavemo::test
