/*
 * Shows alerts and action sheets on a test screen, answers them through the driver as a user
 * would, and checks button numbering, layout, stacking and the calls the delegate receives. The
 * delegate writes those calls into one log, so a test can compare their order as well as their
 * content. Dismissal is complete when a driver tap returns, which is why the tests look at the log
 * and the current alert straight afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Serves both alerts and sheets. Clicks on an alert carry its tag, so tag 5 and button 1 give
// "clicked 5:1"; sheet entries start with "sheet", which keeps the two apart in the shared log.
class Answers : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
    log.push_back("clicked " + std::to_string(alert.tag()) + ":" + std::to_string(index));
  }
  void alertViewWillDismissWithButtonIndex(AlertView&, int index) override { log.push_back("will " + std::to_string(index)); }
  void alertViewDidDismissWithButtonIndex(AlertView&, int index) override { log.push_back("did " + std::to_string(index)); }
  void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override { log.push_back("sheet " + std::to_string(index)); }
  std::vector<std::string> log;
};

class AlertAndSheetTest : public tavemo::test::ScreenTest {
 protected:
  void SetUp() override { show(std::make_shared<ViewController>()); }
  // Held by the fixture, so the log can still be read after an alert or sheet has gone.
  std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(AlertAndSheetTest, TheCancelButtonIsZeroAndTheOthersFollowInOrder) {
  auto alert = std::make_shared<AlertView>("有新版本", "", answers, "取消", std::vector<std::string>{"去看看"});
  alert->setTag(5);
  alert->show();
  driver.settle();
  ASSERT_EQ(driver.currentAlert(), alert);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  EXPECT_TRUE(driver.hasText("有新版本"));
  // Two buttons stand side by side, the cancel button on the left.
  EXPECT_LT(alert->buttonAtIndex(0)->frame().x, alert->buttonAtIndex(1)->frame().x);
  EXPECT_EQ(alert->buttonAtIndex(0)->frame().y, alert->buttonAtIndex(1)->frame().y);

  ASSERT_TRUE(driver.tapAlertButton("去看看"));
  // The click is reported before the alert starts to go, then the two dismissal calls follow with
  // the same index.
  EXPECT_EQ(answers->log, (std::vector<std::string>{"clicked 5:1", "will 1", "did 1"}));
  EXPECT_EQ(driver.currentAlert(), nullptr);
  EXPECT_FALSE(driver.hasText("有新版本"));
}

TEST_F(AlertAndSheetTest, WithoutACancelButtonTheFirstOtherButtonIsZero) {
  // The delegate is an empty weak pointer and there is no cancel title. The cancel index is then
  // -1 and the numbering of the other buttons starts at 0, not 1.
  auto alert = std::make_shared<AlertView>("提示", "性别选择后不可修改，请认真选择！", std::weak_ptr<AlertViewDelegate>(),
                                           std::nullopt, std::vector<std::string>{"知道了"});
  alert->show();
  EXPECT_EQ(alert->cancelButtonIndex(), -1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "知道了");
  EXPECT_TRUE(driver.hasText("性别选择后不可修改，请认真选择！"));
  ASSERT_TRUE(driver.tapAlertButton(0));  // no delegate: it just goes
  EXPECT_FALSE(alert->isVisible());
}

TEST_F(AlertAndSheetTest, AMessageLongerThanTheScreenScrollsAndLeavesTheButtonOnScreen) {
  std::string message;
  // Sixty numbered clauses make the text taller than the screen.
  for (int i = 0; i < 60; ++i) message += "第" + std::to_string(i) + "条：请仔细阅读本协议的每一项内容。";
  auto alert = std::make_shared<AlertView>("服务协议", message, answers, "我已阅读", std::vector<std::string>{});
  alert->show();
  driver.settle();
  auto button = alert->buttonAtIndex(0);
  // A frame is relative to the superview. Converting the bounds to nullptr gives window
  // coordinates, which can be compared with the screen height.
  Rect inWindow = button->convertRect(button->bounds(), nullptr);
  EXPECT_LE(inWindow.maxY(), Screen::kHeight);
  EXPECT_GE(inWindow.y, 0);
  auto scroll = driver.find<ScrollView>();
  ASSERT_TRUE(scroll);
  // Content taller than the visible bounds means the message can be scrolled.
  EXPECT_GT(scroll->contentSize().height, scroll->bounds().height);
  ASSERT_TRUE(driver.tapAlertButton("我已阅读"));
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(AlertAndSheetTest, AlertsStackAndTheOneBelowReturnsWhenTheTopOneGoes) {
  auto first = std::make_shared<AlertView>("第一个", "", answers, "好", std::vector<std::string>{});
  auto second = std::make_shared<AlertView>("第二个", "", answers, "好", std::vector<std::string>{"再说"});
  first->setTag(1);
  second->setTag(2);
  first->show();
  second->show();
  EXPECT_EQ(driver.currentAlert(), second);
  // Only the top alert's text is found; the one below is hidden until its turn comes.
  EXPECT_FALSE(driver.hasText("第一个"));
  ASSERT_TRUE(driver.tapAlertButton(0));
  EXPECT_EQ(driver.currentAlert(), first);
  EXPECT_TRUE(driver.hasText("第一个"));
  ASSERT_TRUE(driver.tapAlertButton("好"));
  EXPECT_EQ(answers->log.front(), "clicked 2:0");
  // Each dismissal logs three entries: click, will and did. Entries 0 to 2 belong to the second
  // alert, so entry 3 is the click on the first.
  EXPECT_EQ(answers->log[3], "clicked 1:0");
}

TEST_F(AlertAndSheetTest, AnAlertSwallowsTouchesMeantForTheScreenBelow) {
  auto screen = window->rootViewController();
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 400, 320, 40});
  int taps = 0;
  button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
  screen->view()->addSubview(button);
  auto alert = std::make_shared<AlertView>("请稍候", "", answers, "好", std::vector<std::string>{});
  alert->show();
  // The tap answers false because the touch never reaches the button, and the counter confirms
  // that no action ran.
  EXPECT_FALSE(driver.tap(button));
  EXPECT_EQ(taps, 0);
  // A view added to the window later still lies under the alert.
  window->addSubview(std::make_shared<View>(Rect{0, 0, 10, 10}));
  // The last subview is the frontmost, so the alert must stay at the end of the list.
  EXPECT_EQ(window->subviews().back(), alert);
}

TEST_F(AlertAndSheetTest, SheetsNumberTheDestructiveButtonFirstAndTheCancelButtonLast) {
  auto quit = std::make_shared<ActionSheet>("确定要放弃吗？", answers, "继续答题", "我放弃", std::vector<std::string>{});
  quit->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
  quit->showInView(window->rootViewController()->view());
  driver.settle();
  ASSERT_EQ(driver.currentActionSheet(), quit);
  // The destructive button takes 0, and with no others in between the cancel button gets 1.
  EXPECT_EQ(quit->destructiveButtonIndex(), 0);
  EXPECT_EQ(quit->cancelButtonIndex(), 1);
  EXPECT_TRUE(driver.hasText("确定要放弃吗？"));
  ASSERT_TRUE(driver.tapSheetButton("我放弃"));
  EXPECT_EQ(answers->log, (std::vector<std::string>{"sheet 0"}));

  auto three = std::make_shared<ActionSheet>("", answers, "取消", std::nullopt, std::vector<std::string>{"拍照", "相册"});
  // Without a destructive button the others take 0 and 1 and cancel follows with 2. The sheet also
  // shows when it is given no view.
  three->showInView(nullptr);
  EXPECT_EQ(three->firstOtherButtonIndex(), 0);
  EXPECT_EQ(three->cancelButtonIndex(), 2);
  // The sheet rises from the bottom of the screen, the cancel button lowest.
  EXPECT_GT(three->buttonAtIndex(2)->frame().y, three->buttonAtIndex(1)->frame().y);
  // 480 is the screen height in points, so the lowest button lies fully on screen.
  EXPECT_LE(three->buttonAtIndex(2)->frame().maxY(), 480);
  ASSERT_TRUE(driver.tapSheetButton(2));
  EXPECT_EQ(answers->log.back(), "sheet 2");
  EXPECT_EQ(driver.currentActionSheet(), nullptr);
}

}  // namespace
}  // namespace platform::ui
