/*
 * Checks the view tree itself: which view a point hits, how parents and order change, how
 * coordinates convert and how children resize with their superview. It then follows touches from
 * the driver through views and controls up to the screen's controller, and checks which texts and
 * taps the driver counts as reachable. The first tests build small trees by hand and query them
 * directly, while the touch and driver tests show a controller first, so that taps pass through a
 * live window.
 */
#include <gtest/gtest.h>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

using ViewTreeTest = tavemo::test::ScreenTest;

TEST_F(ViewTreeTest, HitTestingFindsTheFrontmostInteractiveViewInsideItsSuperview) {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
  auto back = std::make_shared<View>(Rect{10, 10, 100, 100});
  auto front = std::make_shared<View>(Rect{50, 50, 100, 100});
  auto outside = std::make_shared<View>(Rect{90, 90, 50, 50});  // sticks out of `back`
  root->addSubview(back);
  root->addSubview(front);
  back->addSubview(outside);

  // (60, 60) lies in both boxes, back covering 10 to 110 and front 50 to 150; the one added later
  // is in front and wins. (20, 20) lies only in back.
  EXPECT_EQ(root->hitTest({60, 60}), front);
  EXPECT_EQ(root->hitTest({20, 20}), back);
  // The part of a subview outside its superview takes no touches.
  EXPECT_EQ(root->hitTest({160, 160}), root);
  // The changes from here on add up. Each one takes a candidate away at the same point, so the hit
  // falls from front to back and then to root.
  front->setHidden(true);
  EXPECT_EQ(root->hitTest({60, 60}), back);
  back->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({60, 60}), root);
  front->setHidden(false);
  // Fully transparent counts as absent for touches even though the view is no longer hidden. Back
  // is still disabled, which leaves root.
  front->setAlpha(0);
  EXPECT_EQ(root->hitTest({60, 60}), root);
}

TEST_F(ViewTreeTest, TagsAreFoundDepthFirstAndReorderingKeepsOneParent) {
  auto root = std::make_shared<View>();
  auto a = std::make_shared<View>();
  auto b = std::make_shared<View>();
  auto deep = std::make_shared<View>();
  a->setTag(7);
  deep->setTag(1888);
  root->addSubview(a);
  root->addSubview(b);
  b->addSubview(deep);
  // The tag sits two levels down, so the search has to enter b's subviews; a tag nobody has gives
  // null.
  EXPECT_EQ(root->viewWithTag(1888), deep);
  EXPECT_EQ(root->viewWithTag(7), a);
  EXPECT_EQ(root->viewWithTag(99), nullptr);

  // A view has one parent at a time: adding it elsewhere also takes it out of the old parent's
  // list.
  a->addSubview(deep);  // moves
  EXPECT_TRUE(b->subviews().empty());
  EXPECT_EQ(deep->superview(), a);
  // Later in the list means further forward, so bringing a to the front makes it the last entry.
  root->bringSubviewToFront(a.get());
  EXPECT_EQ(root->subviews().back(), a);
  // Root is already a's parent. Accepting this would make each the other's ancestor, and a walk up
  // the superviews would never end.
  a->addSubview(root);  // would be a cycle: refused
  EXPECT_EQ(root->superview(), nullptr);
  deep->removeFromSuperview();
  EXPECT_EQ(root->viewWithTag(1888), nullptr);
}

TEST_F(ViewTreeTest, PointsConvertThroughFramesAndScrollOffsets) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 100, 320, 200});
  scroll->setContentSize({320, 1000});
  auto child = std::make_shared<View>(Rect{20, 300, 50, 50});
  scroll->addSubview(child);
  window->addSubview(scroll);
  scroll->setContentOffset({0, 250});
  Point p = child->convertPoint({5, 5}, nullptr);
  // In y, 300 in the content minus the offset 250 plus the scroll view's own 100 puts the child at
  // 150, and the point 5 further at 155. In x it is 20 + 5.
  EXPECT_EQ(p, (Point{25, 155}));
  EXPECT_EQ(child->convertPointFrom(p, nullptr), (Point{5, 5}));
  // The hit test must apply the same offset: (30, 160) is (10, 10) inside the child.
  EXPECT_EQ(window->hitTest({30, 160}), child);
}

TEST_F(ViewTreeTest, AutoresizingFollowsTheSuperviewsNewSize) {
  auto parent = std::make_shared<View>(Rect{0, 0, 320, 460});
  auto stretch = std::make_shared<View>(Rect{10, 10, 300, 440});
  stretch->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto pinned = std::make_shared<View>(Rect{270, 420, 40, 30});
  pinned->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin);
  parent->addSubview(stretch);
  parent->addSubview(pinned);
  // Only the height changes, by 20. The stretched view takes it as height and keeps its margins;
  // the pinned one takes it as top margin, moving from 420 to 440 and staying 10 above the bottom
  // edge.
  parent->setFrame({0, 0, 320, 480});
  EXPECT_EQ(stretch->frame(), (Rect{10, 10, 300, 460}));
  EXPECT_EQ(pinned->frame(), (Rect{270, 440, 40, 30}));
}

// A screen that notes the touches its view does not handle itself.
class TouchScreen : public ViewController {
 public:
  // Reached only when no view below has used the touch. Each tap adds its count to the list, while
  // the position keeps just the latest one.
  void touchesEnded(const Touch& touch) override {
    taps.push_back(touch.tapCount);
    where = touch.locationInView(view().get());
  }
  std::vector<int> taps;
  Point where;
};

TEST_F(ViewTreeTest, UnhandledTouchesTravelUpTheResponderChainWithTheirTapCount) {
  auto screen = std::make_shared<TouchScreen>();
  show(screen);
  auto label = std::make_shared<Label>(Rect{0, 100, 320, 40});
  label->setText("点这里");
  screen->view()->addSubview(label);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 200, 100, 40});
  int pressed = 0;
  button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++pressed; });
  screen->view()->addSubview(button);

  ASSERT_TRUE(driver.tapText("点这里"));
  EXPECT_EQ(screen->taps, (std::vector<int>{1}));
  // The middle of the label: half of 320, and 100 plus half of 40.
  EXPECT_EQ(screen->where, (Point{160, 120}));  // in the screen's view, which starts under the status bar
  ASSERT_TRUE(driver.tapText("点这里"));
  EXPECT_EQ(screen->taps, (std::vector<int>{1, 2}));
  // Two taps in quick succession count as 1 and 2. A second on the clock breaks the series, so the
  // next tap starts at 1 again.
  driver.advance(1);
  ASSERT_TRUE(driver.tapText("点这里"));
  EXPECT_EQ(screen->taps.back(), 1);

  // A control keeps its touches.
  ASSERT_TRUE(driver.tap(button));
  EXPECT_EQ(pressed, 1);
  // Still the three label taps; the button's tap never reached the screen.
  EXPECT_EQ(screen->taps.size(), 3u);
}

TEST_F(ViewTreeTest, TheDriverSeesOnlyWhatIsOnScreen) {
  auto root = std::make_shared<ViewController>();
  show(root);
  auto clip = std::make_shared<View>(Rect{0, 0, 100, 100});
  clip->setClipsToBounds(true);
  auto inside = std::make_shared<Label>(Rect{10, 10, 80, 20});
  inside->setText("看得见");
  // Starts at y 150, below the clipping view's 100 points, so none of it is drawn.
  auto cut = std::make_shared<Label>(Rect{10, 150, 80, 20});
  cut->setText("被裁掉");
  auto hidden = std::make_shared<Label>(Rect{10, 200, 80, 20});
  hidden->setText("藏起来");
  hidden->setHidden(true);
  clip->addSubview(inside);
  clip->addSubview(cut);
  root->view()->addSubview(clip);
  root->view()->addSubview(hidden);
  EXPECT_TRUE(driver.hasText("看得见"));
  EXPECT_FALSE(driver.hasText("被裁掉"));
  EXPECT_FALSE(driver.hasText("藏起来"));
  EXPECT_TRUE(driver.showsText("看得"));

  // Covered views are not reached by a tap.
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 300, 100, 40});
  button->setTitle("盖住了");
  root->view()->addSubview(button);
  // Spans y 280 to 380 over the full width and so lies over the whole button. It has no
  // background, so the title still counts as shown, but the tap would hit the cover and the driver
  // reports false.
  auto cover = std::make_shared<View>(Rect{0, 280, 320, 100});
  root->view()->addSubview(cover);
  EXPECT_TRUE(driver.hasText("盖住了"));
  EXPECT_FALSE(driver.tap(button));
}

}  // namespace
}  // namespace platform::ui
