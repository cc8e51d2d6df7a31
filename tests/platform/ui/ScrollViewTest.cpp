/*
 * Scrolls a horizontal pager of four pages by finger and by code, and checks both where it lands
 * and which delegate calls come in which order. The offset jumps to its target at once, while the
 * calls that end a deceleration or an animation wait until the test advances the clock. A
 * recording delegate shared by the tests collects the calls as strings. Further tests nest the
 * pager in a vertical table and scroll rectangles into view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableView.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Turns each delegate call into a line of text, in order of arrival. Offsets are the x value cut
// to a whole number, so -0.5 is logged as 0 and vertical movement does not show.
class Events : public ScrollViewDelegate {
 public:
  void scrollViewDidScroll(ScrollView& s) override { log.push_back("scroll " + std::to_string(int(s.contentOffset().x))); }
  void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("beginDrag"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    log.push_back(decelerate ? "endDrag decelerate" : "endDrag");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("beginDecelerate"); }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    log.push_back("endDecelerate " + std::to_string(int(s.contentOffset().x)));
  }
  void scrollViewDidEndScrollingAnimation(ScrollView& s) override {
    log.push_back("endAnimation " + std::to_string(int(s.contentOffset().x)));
  }
  // Only the calls other than the many "scroll" ones.
  std::vector<std::string> milestones() const {
    // The prefix includes the space after "scroll", which is what every offset report starts with.
    std::vector<std::string> m;
    for (const auto& e : log)
      if (!e.starts_with("scroll ")) m.push_back(e);
    return m;
  }
  std::vector<std::string> log;
};

class ScrollViewTest : public tavemo::test::ScreenTest {
 protected:
  void SetUp() override {
    auto screen = std::make_shared<ViewController>();
    screen->setWantsFullScreenLayout(true);
    show(screen);
    pager = std::make_shared<ScrollView>(Rect{0, 0, 320, 385});
    // 1280 / 320 gives four pages, at offsets 0, 320, 640 and 960. The content is as high as the
    // pager, so there is nothing to scroll vertically.
    pager->setContentSize({1280, 385});
    pager->setPagingEnabled(true);
    pager->setDelegate(events);
    screen->view()->addSubview(pager);
  }
  std::shared_ptr<ScrollView> pager;
  std::shared_ptr<Events> events = std::make_shared<Events>();
};

TEST_F(ScrollViewTest, ASwipeTurnsOnePageAndDeceleratingEndsOnTheManualClock) {
  ASSERT_TRUE(driver.swipe(*pager, {-100, 0}));
  // The offset is on the next page at once; the deceleration's end comes when its time is up.
  EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));
  EXPECT_EQ(events->milestones(), (std::vector<std::string>{"beginDrag", "endDrag decelerate", "beginDecelerate"}));
  EXPECT_TRUE(pager->isDecelerating());
  EXPECT_EQ(events->log.back(), "scroll 320");
  driver.advance(ScrollView::kScrollAnimationDuration);
  EXPECT_EQ(events->milestones().back(), "endDecelerate 320");
  EXPECT_FALSE(pager->isDecelerating());

  // A slow drag of less than half a page falls back; more than half goes on.
  events->log.clear();
  // Half a page is 160. Starting from 320, a drag of 150 falls short and returns to 320, while the
  // next one of 170 passes the half and settles on 640. Both are slow, so distance decides and not
  // speed.
  ASSERT_TRUE(driver.drag(*pager, {-150, 0}, 2.0, 20));
  EXPECT_EQ(pager->contentOffset().x, 320);
  ASSERT_TRUE(driver.drag(*pager, {-170, 0}, 2.0, 20));
  EXPECT_EQ(pager->contentOffset().x, 640);
  // Every step of the finger was reported while dragging.
  EXPECT_GT(std::count(events->log.begin(), events->log.end(), "scroll 470"), 0);
}

TEST_F(ScrollViewTest, PagingStopsAtTheEdgesAndABounceSettlesBack) {
  // The pager is on its first page, so a finger moving right pulls towards a negative offset and
  // has to end at 0 again.
  ASSERT_TRUE(driver.swipe(*pager, {100, 0}));
  EXPECT_EQ(pager->contentOffset().x, 0);
  pager->setBounces(false);
  // The swipe above was allowed to go past the edge, so its entries must not count in the check
  // below.
  events->log.clear();
  ASSERT_TRUE(driver.drag(*pager, {80, 0}, 0.5, 5));
  for (const auto& e : events->log) EXPECT_FALSE(e.starts_with("scroll -")) << e;  // never past the edge
}

TEST_F(ScrollViewTest, AnAnimatedScrollEndsWithItsCallbackAndAFingerStopsADeceleration) {
  pager->setContentOffset({960, 0}, true);
  // The new offset can be read at once; only the callback waits for the animation time to pass.
  EXPECT_EQ(pager->contentOffset().x, 960);
  EXPECT_EQ(events->milestones(), std::vector<std::string>{});
  driver.advance(ScrollView::kScrollAnimationDuration);
  EXPECT_EQ(events->milestones(), (std::vector<std::string>{"endAnimation 960"}));
  pager->setContentOffset({0, 0});
  driver.advance(1);
  EXPECT_EQ(events->milestones().size(), 1u);  // without animation nothing follows

  ASSERT_TRUE(driver.swipe(*pager, {-100, 0}));
  // The swipe's deceleration is still running, as the clock has not moved since. The new touch
  // must cancel its pending end, so no "endDecelerate 320" may come even after a full second.
  pager->beginDragging();
  pager->endDragging({0, 0});
  driver.advance(1);
  auto m = events->milestones();
  EXPECT_EQ(std::count(m.begin(), m.end(), "endDecelerate 320"), 0);
}

// Rows only for the table that shares the screen with the pager.
class TallList : public TableViewDataSource {
 public:
  int numberOfRowsInSection(TableView&, int) override { return 50; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
    return std::make_shared<TableViewCell>();
  }
};

TEST_F(ScrollViewTest, ADragMovesTheScrollViewThatScrollsThatWay) {
  // A vertical table whose header is a horizontal pager, as the main screen's board is.
  auto list = std::make_shared<TallList>();
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 480}, TableViewStyle::Plain);
  table->setDataSource(list);
  // The pager leaves the view the fixture put it in and becomes the table's header, so a touch on
  // it lies within two scroll views at once.
  pager->removeFromSuperview();
  pager->setFrame({0, 0, 320, 170});
  pager->setContentSize({1280, 170});
  table->setTableHeaderView(pager);
  window->rootViewController()->view()->addSubview(table);
  driver.settle();
  // The finger starts on the pager but moves straight up. The pager cannot scroll that way, so the
  // table has to take the drag.
  ASSERT_TRUE(driver.drag(*pager, {0, -200}, 0.5, 10));
  EXPECT_GT(table->contentOffset().y, 150);
  EXPECT_EQ(pager->contentOffset().x, 0);
  table->setContentOffset({0, 0});
  // The 5 points of vertical drift are small beside the 100 across, so the pager turns a page and
  // the table must not move at all.
  ASSERT_TRUE(driver.swipe(*pager, {-100, 5}));
  EXPECT_EQ(pager->contentOffset().x, 320);
  EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, ScrollingARectIntoViewMovesAsLittleAsNeeded) {
  pager->setPagingEnabled(false);
  // The rectangle spans 640 to 960, exactly the pager's width, so only an offset of 640 shows it
  // whole. The next one, 700 to 800, already lies inside that span and moves nothing.
  pager->scrollRectToVisible({640, 0, 320, 480}, false);
  EXPECT_EQ(pager->contentOffset(), (Point{640, 0}));
  pager->scrollRectToVisible({700, 0, 100, 100}, false);
  EXPECT_EQ(pager->contentOffset(), (Point{640, 0}));
  pager->scrollRectToVisible({0, 0, 320, 480}, false);
  EXPECT_EQ(pager->contentOffset(), (Point{0, 0}));
}

}  // namespace
}  // namespace platform::ui
