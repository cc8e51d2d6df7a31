// The questionnaire screen, driven as a person would: rows opening, progress, the abandon
// sheet, the incomplete alert and the hand-over of the result.

#include "constitution/TizhiTest.h"

#include <set>

#include "common/TextConventions.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// Keeps copies of the results handed over and counts the quits. Quitting is closed by this
// delegate through the dismissal, but finishing is merely recorded, so after a submission the way
// back to the presenter must come from the screen itself.
class RecordingDelegate : public TizhiTestDelegate {
 public:
  void TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest&) override { finished.push_back(result); }
  void TTDidQuitTest(TizhiTest& view) override {
    ++quits;
    view.dismissModalViewControllerAnimated(true);
  }
  std::vector<TizhiAnalyzeResult> finished;
  int quits = 0;
};

class TizhiTestScreenTest : public test::ScreenTest {
 protected:
  TizhiTestScreenTest() : ScreenTest(Store::Migrated) {}
  // Gender and delegate are set before presenting, so the screen has both when it appears. Gender
  // 1 ends with the male question and 2 with the female one. The clock then runs for one
  // transition, so the screen is fully up when the test goes on.
  void present(int gender, std::shared_ptr<TizhiTestDelegate> delegate) {
    presenter_ = std::make_shared<ViewController>();
    show(presenter_);
    test_ = std::make_shared<TizhiTest>();
    test_->setGender(gender);
    test_->setDelegate(delegate);
    presenter_->presentModalViewController(test_, true);
    driver.advance(ViewController::kTransitionDuration);
  }
  void present(int gender = 1) { present(gender, delegate_); }

  const TizhiQuestionnaire& state() const { return test_->questionnaire(); }
  TableView& table() const { return *test_->tableView(); }

  // The centre of a segment in window coordinates, which is what the null target view stands for.
  // reachable() needs it in that form because it asks the window for the hit.
  static Point segmentPoint(const SegmentedControl& control, int index) {
    Rect r = control.convertRect(control.rectForSegment(index), nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Whether a finger on the segment reaches the control (the pinned header may cover it).
  bool reachable(const SegmentedControl& control) {
    // Segment 2 is the middle one of the five, so its centre stands for the whole control. A hit
    // on a view inside the control counts as well.
    auto hit = window->hitTest(segmentPoint(control, 2));
    return hit && (hit.get() == &control || hit->isDescendantOf(&control));
  }
  // The segment control of a question row, where a finger can reach it.
  std::shared_ptr<SegmentedControl> controlOfRow(int row) {
    // Controls are tagged with the question's id, not its row: row 1 holds question 50, for
    // example.
    const int tag = std::stoi(state().question(row)->id);
    auto match = [tag](const SegmentedControl& c) { return c.tag() == tag; };
    // A control already in reach is returned without scrolling. The tests that compare positions
    // before and after an answer depend on this, because a scroll made here would hide the one
    // made by the screen.
    if (auto control = driver.find<SegmentedControl>(match); control && reachable(*control)) return control;
    table().scrollToRowAtIndexPath({1, row}, TableViewScrollPosition::Middle, false);
    driver.settle();
    return driver.find<SegmentedControl>(match);
  }
  // ASSERT macros can be used only in functions that return void, so the helpers that assert
  // return nothing. A failure leaves just the helper, not the test that called it.
  void tapSegment(SegmentedControl& control, int index) {
    ASSERT_TRUE(driver.perform(control, "choose", std::to_string(index)));
  }
  // Answers the current question `count` times over, each with `index`.
  void answerCurrent(int count, int index = 0) {
    for (int i = 0; i < count; ++i) {
      // The row is read anew on each round, since a first answer moves now() on by one. The last
      // assertion of the loop stops at the first answer that fails to do so.
      const int row = state().now();
      auto control = controlOfRow(row);
      ASSERT_TRUE(control) << "row " << row;
      tapSegment(*control, index);
      ASSERT_EQ(state().now(), row + 1) << "row " << row;
    }
  }
  // Whether a question row shows its answers: scrolled into view, does it hold a control?
  bool rowIsOpen(int row) {
    // This leaves the table scrolled to wherever the row came into view, so a test must take its
    // offsets before calling it.
    table().scrollToRowAtIndexPath({1, row}, TableViewScrollPosition::None, false);
    driver.settle();
    auto cell = table().cellForRowAtIndexPath({1, row});
    if (!cell) return false;
    for (const auto& view : cell->contentView()->subviews())
      if (dynamic_cast<SegmentedControl*>(view.get()) && driver.isVisible(*view)) return true;
    return false;
  }
  void tapSubmit() {
    table().scrollToRowAtIndexPath({2, 0}, TableViewScrollPosition::None, false);
    driver.settle();
    auto cell = table().cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(cell);
    // The search is limited to the submit cell, because the screen has other buttons, such as the
    // one that abandons the test.
    auto button = driver.find<Button>([&](const Button& b) { return b.isDescendantOf(cell.get()); });
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver.tap(*button));
  }

  // The fixture holds the delegate for the whole test; the last test below counts on the screen
  // not keeping its delegate alive.
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<ViewController> presenter_;
  std::shared_ptr<TizhiTest> test_;
};

TEST_F(TizhiTestScreenTest, NewQuestionnaireShowsOneOpenRowAndFiftyNineClosedOnes) {
  present();
  EXPECT_EQ(driver.visibleViewController(), test_);
  EXPECT_TRUE(driver.hasText("平均测试用时5分钟"));
  EXPECT_EQ(test_->progressLabel()->text(), "");
  EXPECT_EQ(platform::Analytics::shared().events(TizhiTest::kStartEvent).size(), 1u);

  // The current question is bold, on its own background, with the frequency scale.
  auto first = driver.viewWithText("你喜欢安静懒得说话吗？");
  ASSERT_TRUE(first);
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(first)->font().name, "Arial-BoldMT");
  auto control = controlOfRow(0);
  ASSERT_TRUE(control);
  EXPECT_EQ(control->titleForSegment(0), "没有");
  EXPECT_EQ(control->titleForSegment(4), "总是");
  EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);

  int open = 0;
  for (int row = 0; row < 60; ++row) {
    const bool isOpen = rowIsOpen(row);
    open += isOpen;
    // Two truths are compared, so this checks both ways: a closed row is exactly 40 high and the
    // open one is not.
    EXPECT_EQ(table().rectForRowAtIndexPath({1, row}).height == 40, !isOpen) << row;
  }
  EXPECT_EQ(open, 1);
  // The closed last row is the male question.
  EXPECT_TRUE(driver.hasText("你的阴囊部位潮湿吗？"));
}

TEST_F(TizhiTestScreenTest, ProgressTextsChangeAtTheFortiethAndFortyFifthFirstAnswer) {
  present();
  // One answer short of two thirds: 39 of 60 must still leave both texts as they were at the
  // start.
  answerCurrent(39);
  EXPECT_EQ(test_->progressLabel()->text(), "");
  EXPECT_EQ(test_->messageLabel()->text(), "平均测试用时5分钟");

  answerCurrent(1);
  EXPECT_EQ(test_->progressLabel()->text(), "40/60");
  EXPECT_EQ(test_->messageLabel()->text(), "已完成2／3");
  table().scrollToRowAtIndexPath({1, 40}, TableViewScrollPosition::Bottom, false);
  driver.settle();
  EXPECT_TRUE(driver.hasText("40/60"));

  // These four make 44, the last count that still shows the message. The next answer, the 45th,
  // clears it while the counter goes on.
  answerCurrent(4);
  EXPECT_EQ(test_->messageLabel()->text(), "已完成2／3");
  answerCurrent(1);
  EXPECT_EQ(test_->progressLabel()->text(), "45/60");
  EXPECT_EQ(test_->messageLabel()->text(), "");
}

TEST_F(TizhiTestScreenTest, FirstAnswerScrollsToTheNextQuestionAndOpensIt) {
  present();
  // Where a row appears on screen is its place in the content minus the scroll offset: a row at
  // 500 with the table scrolled by 400 appears at 100.
  auto topOnScreen = [this](int row) { return table().rectForRowAtIndexPath({1, row}).y - table().contentOffset().y; };
  // Taken before the answer, which both scrolls the table and closes this row.
  const double answeredTop = topOnScreen(0);
  answerCurrent(1);
  EXPECT_DOUBLE_EQ(topOnScreen(1), answeredTop) << "the next question takes the answered one's place";
  EXPECT_TRUE(rowIsOpen(1));
  EXPECT_FALSE(rowIsOpen(2));
  // The answered row keeps its choice; the new current row is bold.
  EXPECT_EQ(controlOfRow(0)->selectedSegmentIndex(), 0);
  auto second = driver.viewWithText("你面色晦暗或容易出现褐斑吗？");
  ASSERT_TRUE(second);
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(second)->font().name, "Arial-BoldMT");
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(driver.viewWithText("你喜欢安静懒得说话吗？"))->font().name,
            "Helvetica Neue");
  // Question 50 is a visible sign: the intensity scale.
  EXPECT_EQ(controlOfRow(1)->titleForSegment(0), "根本不");
}

TEST_F(TizhiTestScreenTest, TheCurrentQuestionStaysInPlaceOverManyAnswers) {
  present();
  auto topOnScreen = [this](int row) { return table().rectForRowAtIndexPath({1, row}).y - table().contentOffset().y; };
  const double firstTop = topOnScreen(0);
  // One- and several-line questions alike: each step is the answered row's own height.
  for (int answered = 1; answered <= 40; ++answered) {
    answerCurrent(1);
    // Fatal, because one step that is off shifts all the later ones too; the first failure names
    // the answer that caused it.
    ASSERT_DOUBLE_EQ(topOnScreen(answered), firstTop) << "after " << answered << " answers";
  }
}

TEST_F(TizhiTestScreenTest, ChangingAnAnswerDoesNotAdvance) {
  present();
  // Past the fortieth answer the progress texts are showing, so the test can also see that a
  // changed answer leaves them alone. Row 40 is the last one answered and row 41 the current one.
  answerCurrent(41);
  auto first = controlOfRow(40);
  ASSERT_TRUE(first);
  // Read after controlOfRow(), which may have scrolled to reach the row.
  const double scrolled = table().contentOffset().y;

  tapSegment(*first, 3);
  EXPECT_EQ(state().now(), 41);
  // Still 41: the new choice replaces the old one under the same question and does not add an
  // entry.
  EXPECT_EQ(state().selectedList().count(), 41u);
  EXPECT_EQ(state().answerIndex(state().question(40)->id), 3);
  // This must come before the next controlOfRow(), which could scroll the table itself.
  EXPECT_EQ(table().contentOffset().y, scrolled);
  EXPECT_EQ(test_->progressLabel()->text(), "41/60");
  EXPECT_EQ(test_->messageLabel()->text(), "已完成2／3");
  EXPECT_EQ(controlOfRow(40)->selectedSegmentIndex(), 3);
}

TEST_F(TizhiTestScreenTest, FiftyNineAnswersAreNotEnough) {
  present(2);
  answerCurrent(59);
  tapSubmit();
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "测试尚未完成");
  EXPECT_EQ(alert->message(), "");
  ASSERT_EQ(alert->numberOfButtons(), 1);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "知道了");

  ASSERT_TRUE(driver.tapAlertButton("知道了"));
  EXPECT_EQ(driver.currentAlert(), nullptr);
  EXPECT_FALSE(test_->isProgressOverlayVisible());
  EXPECT_EQ(state().selectedList().count(), 59u);
  EXPECT_EQ(driver.visibleViewController(), test_);
  // Three seconds is longer than the two that a complete test waits before its hand-over, so a
  // result sent late by mistake would show up here.
  driver.advance(3);
  EXPECT_TRUE(delegate_->finished.empty());
}

TEST_F(TizhiTestScreenTest, CompleteTestHandsTheResultOverAfterTheOverlay) {
  // Declared before the observation, so it outlives it; the lambda writes to this counter by
  // reference.
  int shown = 0;
  auto observation = platform::NotificationCenter::defaultCenter().addObserver(
      "showBlackTabBar", [&shown](const platform::Notification&) { ++shown; });
  present(2);
  answerCurrent(60, 4);
  // The closing question for gender 2. It is looked for before tapSubmit() scrolls on to the
  // button.
  EXPECT_TRUE(driver.hasText("你带下色黄（白带颜色发黄）吗？"));
  tapSubmit();
  EXPECT_TRUE(test_->isProgressOverlayVisible());
  EXPECT_EQ(driver.currentAlert(), nullptr);

  driver.advance(1.9);
  EXPECT_TRUE(delegate_->finished.empty());
  // 1.9 and 0.1 add up to the two seconds of the overlay: nothing is handed over just before the
  // end, and exactly one result at it.
  driver.advance(0.1);
  ASSERT_EQ(delegate_->finished.size(), 1u);
  EXPECT_FALSE(test_->isProgressOverlayVisible());
  EXPECT_EQ(shown, 1);

  const TizhiAnalyzeResult& result = delegate_->finished.front();
  EXPECT_EQ(result.tizhi, "G");
  EXPECT_EQ(result.gender, "2");
  ASSERT_TRUE(result.detail);
  // The detail is a comma-separated list with the question id before each colon. Sixty pieces with
  // sixty different ids mean that no question was counted twice.
  std::vector<std::string> pieces = split(*result.detail, ",");
  EXPECT_EQ(pieces.size(), 60u);
  std::set<std::string> ids;
  for (const std::string& piece : pieces) ids.insert(split(piece, ":").front());
  EXPECT_EQ(ids.size(), 60u);
  // These ids must not turn up among the sixty asked for gender 2.
  for (const char* never : {"9", "15", "20", "21", "52", "54", "46"}) EXPECT_EQ(ids.count(never), 0u) << never;

  // The result arrives before the screen has gone, so its closing transition still has to run.
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(driver.visibleViewController(), presenter_);
}

TEST_F(TizhiTestScreenTest, AbandonSheetGoesOnOrQuits) {
  present();
  answerCurrent(2);
  auto exit = driver.find<Button>([](const Button& b) {
    return b.currentImage() && b.currentImage()->name() == "testExitButton.png";
  });
  ASSERT_TRUE(exit);
  ASSERT_TRUE(driver.tap(*exit));
  auto sheet = driver.currentActionSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title(), "确定要放弃吗？");
  EXPECT_EQ(sheet->actionSheetStyle(), ActionSheetStyle::BlackOpaque);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "我放弃");
  // The way back is found through the sheet's own cancel index, so its position among the buttons
  // is not fixed here.
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "继续答题");

  ASSERT_TRUE(driver.tapSheetButton("继续答题"));
  driver.advance(0.5);
  EXPECT_EQ(driver.currentActionSheet(), nullptr);
  EXPECT_EQ(delegate_->quits, 0);
  EXPECT_EQ(driver.visibleViewController(), test_);
  // Going on keeps the two answers and the place in the questionnaire.
  EXPECT_EQ(state().now(), 2);

  ASSERT_TRUE(driver.tap(*exit));
  ASSERT_TRUE(driver.tapSheetButton("我放弃"));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(delegate_->quits, 1);
  EXPECT_TRUE(delegate_->finished.empty());
  EXPECT_EQ(driver.visibleViewController(), presenter_);
}

TEST_F(TizhiTestScreenTest, WithoutADelegateSubmissionStillCloses) {
  auto gone = std::make_shared<RecordingDelegate>();
  present(1, gone);
  // present() has returned and its copy of the pointer is gone, so this drops the last reference
  // held by the test. Submitting must then work with nobody to tell.
  gone.reset();
  answerCurrent(60);
  tapSubmit();
  driver.advance(TizhiTest::kSubmitDelay + ViewController::kTransitionDuration);
  EXPECT_EQ(driver.visibleViewController(), presenter_);
}

}  // namespace
}  // namespace tavemo
