/*
 * Drives the welcome screen's guide tour and its row of dots through simulated taps and swipes,
 * checking that both stay in step. Control runs in two directions: scrolling the tour recomputes
 * the highlighted dot from the offset, while touching a dot sets the highlight first and then
 * scrolls the tour to that page. The fixture tests share one screen in a window on the test
 * environment's clock, so animated results are checked after advancing it. A separate test
 * exercises the page control by itself, with no window or delegate.
 */
#include "app/WelcomeViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/AppScreens.h"
#include "kit/CustomizedPageControl.h"
#include "kit/MainGoPathViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Window.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using namespace platform::ui;

class WelcomeScreenTest : public ::testing::Test {
 protected:
  // The driver is built from the window, so the window member must stay declared ahead of it:
  // members are initialised in declaration order.
  WelcomeScreenTest() : window(std::make_shared<Window>()), driver(window) {
    window->makeKeyAndVisible();
    welcome = std::make_shared<WelcomeViewController>();
    window->setRootViewController(welcome);
    driver.settle();
  }
  // This body runs before the members are destroyed, so the screen is detached and pending run
  // loop work is drained while the environment still exists.
  ~WelcomeScreenTest() override {
    window->setRootViewController(nullptr);
    platform::RunLoop::main().runUntilIdle();
  }

  CustomizedPageControl& dots() { return *welcome->pageControl(); }
  // A tap at this distance from the middle of the dots, in window points.
  bool tapDots(Point fromCentre) {
    // The null target asks for window coordinates, which is what the driver taps in. The offset is
    // added afterwards: {3, 0} lands at x 163 inside the 320-point-wide control, whose middle is
    // 160.
    Point centre = dots().convertPoint({dots().bounds().width / 2, dots().bounds().height / 2}, nullptr);
    return driver.tapAt({centre.x + fromCentre.x, centre.y + fromCentre.y});
  }

  // Declared first so that it is constructed before the window and the screen and destroyed after
  // them.
  test::TestEnvironment env;
  std::shared_ptr<Window> window;
  UIDriver driver;
  std::shared_ptr<WelcomeViewController> welcome;
};

TEST_F(WelcomeScreenTest, TheTourHasFourPagesOverTheDotsAndTheButtons) {
  auto tour = welcome->guideTourScrollView();
  EXPECT_EQ(tour->contentSize(), (Size{1280, 385}));
  EXPECT_EQ(tour->decelerationRate(), 0.06);
  EXPECT_TRUE(tour->isPagingEnabled());
  EXPECT_EQ(dots().frame(), (Rect{0, 360, 320, 36}));
  EXPECT_EQ(dots().numberOfPages(), 4);
  EXPECT_EQ(dots().currentPage(), 0);
  EXPECT_EQ(welcome->view()->frame(), (Rect{0, 0, 320, 480}));  // under the status bar
  EXPECT_TRUE(driver.hasText("welcome_tour_1.png"));
  EXPECT_TRUE(driver.isVisible(*welcome->loginButton()));
  EXPECT_TRUE(driver.isVisible(*welcome->registerButton()));
  EXPECT_FALSE(driver.isVisible(*welcome->iKnowButton()));
  // Dots of 7 points, 14 apart, centred in the control.
  EXPECT_EQ(dots().dotRect(0), (Rect{135.5, 14.5, 7, 7}));
  // The row is 3 * 14 + 7 = 49 points wide, so it starts at 160 - 24.5 = 135.5 and its last dot at
  // 135.5 + 42 = 177.5. Vertically, (36 - 7) / 2 gives 14.5.
  EXPECT_EQ(dots().dotRect(3), (Rect{177.5, 14.5, 7, 7}));
}

// Pages are 320 points wide, so the highlight changes around offsets 160 and 480; the cases sit
// one point either side of each. Exactly half a page is left untested.
TEST_F(WelcomeScreenTest, TheDotMovesOnceMoreThanHalfOfTheNextPageShows) {
  auto tour = welcome->guideTourScrollView();
  struct Case {
    double offset;
    int page;
  };
  // The closing zero offset also matters to the swipe below, which has to start from the first
  // page to end at 320.
  for (const Case& c : std::vector<Case>{{159, 0}, {161, 1}, {479, 1}, {481, 2}, {960, 3}, {0, 0}}) {
    ASSERT_TRUE(driver.perform(tour, "scroll to", std::to_string(c.offset) + ",0"));
    EXPECT_EQ(dots().currentPage(), c.page) << c.offset;
  }
  // A finger swipe pages the tour and the dots follow.
  ASSERT_TRUE(driver.swipe(*tour, {-200, 0}));
  driver.advance(0.5);
  EXPECT_EQ(tour->contentOffset().x, 320);
  EXPECT_EQ(dots().currentPage(), 1);
}

TEST_F(WelcomeScreenTest, ATapOnTheDotsPicksTheDotUnderItAndScrollsTheTourThere) {
  // x 163 is in the gap between the second dot, ending at 156.5, and the third, starting at 163.5.
  // The third is picked, so a touch need not hit the drawn circle.
  ASSERT_TRUE(tapDots({3, 0}));
  EXPECT_EQ(dots().currentPage(), 2);
  EXPECT_EQ(welcome->guideTourScrollView()->contentOffset().x, 640);
  EXPECT_FALSE(welcome->isScrolling());
  // Outside the row of dots nothing changes: above or below the line, left or right of it.
  for (Point away : {Point{0, -8}, Point{0, 8}, Point{-29, 0}, Point{29, 0}}) {
    tapDots(away);
    EXPECT_EQ(dots().currentPage(), 2) << away.x << "," << away.y;
    EXPECT_EQ(welcome->guideTourScrollView()->contentOffset().x, 640);
  }
  // The driver's verb taps the dot itself.
  ASSERT_TRUE(driver.perform(welcome->pageControl(), "choose", "0"));
  EXPECT_EQ(dots().currentPage(), 0);
  EXPECT_EQ(welcome->guideTourScrollView()->contentOffset().x, 0);
  // Four pages have indexes 0 to 3, so asking for 4 must be refused.
  EXPECT_FALSE(driver.perform(welcome->pageControl(), "choose", "4"));
}

// Hears the tour's scroll callbacks before the welcome screen does.
class ScrollWatcher : public ScrollViewDelegate {
 public:
  explicit ScrollWatcher(std::shared_ptr<WelcomeViewController> welcome) : welcome_(std::move(welcome)) {}
  // Takes the delegate's place and forwards the call itself, so the highlight can be read on both
  // sides of the screen's own handling. Without the forwarding, the screen would not react to the
  // scroll at all.
  void scrollViewDidScroll(ScrollView& scrollView) override {
    int before = welcome_->pageControl()->currentPage();
    welcome_->scrollViewDidScroll(scrollView);
    seen.push_back({before, welcome_->pageControl()->currentPage(), welcome_->isScrolling()});
  }
  struct Seen {
    int before, after;
    bool scrolling;
  };
  std::vector<Seen> seen;

 private:
  std::shared_ptr<WelcomeViewController> welcome_;
};

// The highlight must already be 3 at the first callback and stay there. If the screen derived the
// page from the offset during this scroll, the dot would fall back to the pages being passed;
// isScrolling is the state that marks such a scroll.
TEST_F(WelcomeScreenTest, ATapDrivenScrollDoesNotMoveTheHighlightOnItsWay) {
  auto watcher = std::make_shared<ScrollWatcher>(welcome);
  welcome->guideTourScrollView()->setDelegate(watcher);
  ASSERT_TRUE(tapDots({20, 0}));  // the fourth dot
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(watcher->seen.empty());
  for (const auto& s : watcher->seen) {
    EXPECT_TRUE(s.scrolling);
    EXPECT_EQ(s.before, 3);
    EXPECT_EQ(s.after, 3);
  }
  // The scroll was animated, and is over once its time is up.
  EXPECT_TRUE(welcome->guideTourScrollView()->isScrollingAnimated());
  driver.advance(ScrollView::kScrollAnimationDuration);
  EXPECT_FALSE(welcome->guideTourScrollView()->isScrollingAnimated());
  EXPECT_EQ(dots().currentPage(), 3);
}

TEST(CustomizedPageControlTest, PagesAndTheCurrentPageAreClamped) {
  CustomizedPageControl dots({0, 0, 320, 36});
  EXPECT_EQ(dots.numberOfPages(), 0);
  EXPECT_EQ(dots.currentPage(), 0);
  dots.setNumberOfPages(4);
  struct Case {
    int asked, stored;
  };
  // With four pages the valid range is 0 to 3. The last case leaves page 3 current, so that
  // shrinking to two pages below has to pull it back to 1.
  for (const Case& c : std::vector<Case>{{9, 3}, {-2, 0}, {2, 2}, {3, 3}}) {
    dots.setCurrentPage(c.asked);
    EXPECT_EQ(dots.currentPage(), c.stored) << c.asked;
  }
  dots.setNumberOfPages(2);
  EXPECT_EQ(dots.currentPage(), 1);
  // A negative count becomes zero pages, and the current page is then 0 rather than -1.
  dots.setNumberOfPages(-3);
  EXPECT_EQ(dots.numberOfPages(), 0);
  EXPECT_EQ(dots.currentPage(), 0);
  // Without a delegate a touch does nothing.
  dots.setNumberOfPages(4);
  Touch touch;
  // The same x that picks the third dot on the welcome screen, so page 0 afterwards shows the
  // touch was ignored and did not merely miss.
  touch.locationInWindow = {163, 18};
  dots.touchesBegan(touch);
  EXPECT_EQ(dots.currentPage(), 0);
}

TEST_F(WelcomeScreenTest, TheButtonsOpenTheAccountScreensModallyInTheMainNavigationLook) {
  // The account screens register themselves by name; a stand-in serves where they do not yet.
  for (const char* name : {"login", "register"})
    if (!appScreens().contains(name))
      appScreens().add(name, ScreenPresentation::Present,
                       [](const ScreenRequest&) { return std::make_shared<ViewController>(); });
  for (auto button : {welcome->loginButton(), welcome->registerButton()}) {
    ASSERT_TRUE(driver.tap(button));
    // The cast yields null if the screen was presented bare, so this also checks that it comes
    // wrapped in a navigation controller.
    auto presented = std::dynamic_pointer_cast<NavigationController>(welcome->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(presented->topViewController());
    welcome->dismissModalViewControllerAnimated(false);
    // Lets the dismissal finish before the next button is tapped, since each pass expects to find
    // its own presented screen.
    driver.advance(1);
    EXPECT_FALSE(welcome->presentedViewController());
  }
}

}  // namespace
}  // namespace tavemo
