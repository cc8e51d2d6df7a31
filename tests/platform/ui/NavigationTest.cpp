/*
 * Drives navigation, modal screens, root replacement and the status bar through a real window, and
 * checks the outcome mainly by the order of lifecycle calls. The screens of a test write into one
 * shared log, which is cleared before the step under test so that only that step's calls are
 * compared. Animated changes are checked twice, once after settling, when the transition has
 * begun, and again after advancing the clock by its duration. Frames are checked on a 320 by 480
 * screen with a 20 point status bar and a 44 point navigation bar.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// A screen that writes its lifecycle calls into a shared log.
using Screen = tavemo::test::LoggingScreen;

class NavigationTest : public tavemo::test::ScreenTest {
 protected:
  // Each screen holds a pointer to the fixture's log, so calls from different screens land in one
  // list in the order they happen. The name given here also serves as the screen's title.
  std::shared_ptr<Screen> screen(const std::string& name) { return std::make_shared<Screen>(name, &log); }
  std::vector<std::string> log;
};

TEST_F(NavigationTest, PushAndPopRunTheLifecycleAroundTheTransition) {
  auto home = screen("首页");
  auto nav = std::make_shared<NavigationController>(home);
  EXPECT_EQ(home->navigationController(), nav);
  show(nav);
  EXPECT_EQ(log, (std::vector<std::string>{"首页 load", "首页 willAppear", "首页 didAppear"}));
  EXPECT_TRUE(driver.hasText("首页"));

  log.clear();
  auto detail = screen("详情");
  // Settling does not finish the animation: the new view is loaded and both "will" calls are made,
  // but the "did" calls come only once the transition's duration has passed, the old screen's
  // first.
  nav->pushViewController(detail, true);
  driver.settle();
  EXPECT_EQ(log, (std::vector<std::string>{"详情 load", "首页 willDisappear", "详情 willAppear"}));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log, (std::vector<std::string>{"详情 load", "首页 willDisappear", "详情 willAppear", "首页 didDisappear",
                                           "详情 didAppear"}));
  EXPECT_EQ(driver.visibleViewController(), detail);
  EXPECT_EQ(Animator::shared().last()->name, "NavigationController.push");
  // The bar shows the new title and a back button named after the screen below.
  EXPECT_TRUE(driver.hasText("详情"));
  ASSERT_TRUE(nav->navigationBar()->backButton());
  EXPECT_EQ(nav->navigationBar()->backButton()->title(), "首页");
  EXPECT_FALSE(driver.isVisible(*home->view()));
  // The screen's view starts under the bar.
  EXPECT_EQ(detail->view()->frame(), (Rect{0, 64, 320, 416}));

  log.clear();
  ASSERT_TRUE(driver.tap(nav->navigationBar()->backButton()));
  driver.advance(ViewController::kTransitionDuration);
  // The first screen has no second "load" entry, because its view was kept while it was covered.
  EXPECT_EQ(log, (std::vector<std::string>{"详情 willDisappear", "首页 willAppear", "详情 didDisappear", "首页 didAppear"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // A popped screen must lose its link to the container, although the test still holds the screen
  // itself.
  EXPECT_EQ(detail->navigationController(), nullptr);
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(NavigationTest, WithoutAnimationTheNewScreenHasAppearedAtOnce) {
  auto nav = std::make_shared<NavigationController>(screen("一"));
  show(nav);
  nav->pushViewController(screen("二"), false);
  nav->pushViewController(screen("三"), false);
  log.clear();
  // The popped screens come back from the bottom up, so the last is the one that was on top. The
  // middle screen was already covered and gets no calls; only the top screen and the root appear
  // in the log.
  auto popped = nav->popToRootViewControllerAnimated(false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped.back()->title(), "三");
  EXPECT_EQ(log, (std::vector<std::string>{"三 willDisappear", "一 willAppear", "三 didDisappear", "一 didAppear"}));
  EXPECT_EQ(nav->topViewController()->title(), "一");
}

TEST_F(NavigationTest, BarItemsShowTheirViewsAndCustomButtonsAreFoundByTag) {
  auto home = screen("主页");
  auto nav = std::make_shared<NavigationController>(home);
  auto more = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 55, 44});
  more->setTag(1001);
  int taps = 0;
  more->addTarget(ControlEventTouchUpInside, [&](Control&) { ++taps; });
  // The negative space pulls the button after it to the left, so that it starts at x 0 in the
  // window. Its y of 20 comes from the bar lying below the status bar.
  home->navigationItem()->setLeftBarButtonItems(
      {BarButtonItem::fixedSpace(-5), BarButtonItem::withCustomView(more)});
  int done = 0;
  home->navigationItem()->setRightBarButtonItem(
      BarButtonItem::withTitle("确定", BarButtonItemStyle::Done, [&](BarButtonItem&) { ++done; }));
  show(nav);
  auto found = nav->navigationBar()->viewWithTag(1001);
  // The bar must hold the very view it was given, or the handler and the tag set above would not
  // be reached through it.
  ASSERT_EQ(found, more);
  EXPECT_EQ(more->convertRect(more->bounds(), nullptr), (Rect{0, 20, 55, 44}));
  ASSERT_TRUE(driver.tap(found));
  ASSERT_TRUE(driver.tapText("确定"));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(done, 1);
  // Pushed over, the main screen's items leave the bar.
  nav->pushViewController(screen("家人"), false);
  driver.settle();
  // Looking up the tag finds nothing because the custom view has left the bar, not merely been
  // hidden in it.
  EXPECT_EQ(nav->navigationBar()->viewWithTag(1001), nullptr);
  EXPECT_FALSE(driver.hasText("确定"));
}

TEST_F(NavigationTest, ModalScreensCoverTheWindowAndAChildCanDismissItsContainer) {
  auto home = screen("欢迎");
  show(home);
  log.clear();
  auto login = screen("登录");
  auto modalNav = std::make_shared<NavigationController>(login);
  home->presentModalViewController(modalNav, true);
  driver.settle();
  EXPECT_EQ(home->presentedViewController(), modalNav);
  EXPECT_EQ(modalNav->presentingViewController(), home);
  // The visible screen is looked for inside the container, so it is the login screen and not the
  // navigation controller that was presented.
  EXPECT_EQ(driver.visibleViewController(), login);
  EXPECT_FALSE(driver.isVisible(*home->view()));
  EXPECT_EQ(log, (std::vector<std::string>{"登录 load", "欢迎 willDisappear", "登录 willAppear"}));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log.back(), "登录 didAppear");

  // A second modal over the first, then the inner screen closes everything it is part of.
  auto reset = screen("重置");
  // The presentation is recorded on the outermost container, so a screen inside it need not know
  // how it is wrapped.
  login->presentModalViewController(reset, false);
  EXPECT_EQ(modalNav->presentedViewController(), reset);
  log.clear();
  // Dismissing from the bottom removes both modals at once. Only the topmost gets disappear calls,
  // since the login screen was already covered by it.
  home->dismissModalViewControllerAnimated(false);
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_EQ(driver.visibleViewController(), home);
  EXPECT_TRUE(driver.isVisible(*home->view()));
  EXPECT_EQ(log, (std::vector<std::string>{"重置 willDisappear", "欢迎 willAppear", "重置 didDisappear", "欢迎 didAppear"}));

  // The same container is presented again, so a dismissal must leave it fit for reuse.
  home->presentModalViewController(modalNav, false);
  login->dismissModalViewControllerAnimated(false);  // called on the screen inside the container
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_EQ(driver.visibleViewController(), home);
}

TEST_F(NavigationTest, ReplacingTheRootReplacesTheWholeTree) {
  auto first = screen("甲");
  show(first);
  first->presentModalViewController(screen("弹出"), false);
  log.clear();
  auto second = screen("乙");
  // The new root's view is loaded between the old root's two disappear calls. The modal screen
  // goes too, without entries of its own in the log.
  window->setRootViewController(second);
  driver.settle();
  EXPECT_FALSE(driver.hasText("弹出"));
  EXPECT_EQ(driver.visibleViewController(), second);
  EXPECT_EQ(log, (std::vector<std::string>{"甲 willDisappear", "乙 load", "甲 didDisappear", "乙 willAppear", "乙 didAppear"}));
  // Below the status bar 480 - 20 = 460 points of height remain.
  EXPECT_EQ(second->view()->frame(), (Rect{0, 20, 320, 460}));
  second->setWantsFullScreenLayout(true);
  // The full screen wish is set after the view already has its frame, so the root is swapped away
  // and back to have it laid out anew, this time over all 480 points.
  window->setRootViewController(first);
  window->setRootViewController(second);
  EXPECT_EQ(second->view()->frame(), (Rect{0, 0, 320, 480}));
}

TEST_F(NavigationTest, HidingTheStatusBarGivesTheBarTheTopOfTheScreen) {
  auto home = screen("场景");
  auto nav = std::make_shared<NavigationController>(home);
  show(nav);
  EXPECT_EQ(nav->navigationBar()->frame().y, 20);
  Application::shared().setStatusBarHidden(true, StatusBarAnimation::Fade);
  driver.settle();
  EXPECT_EQ(nav->navigationBar()->frame().y, 0);
  // The bar moves up by 20 and keeps its height of 44, so the content starts at 44 and gains those
  // 20 points: 480 - 44 = 436, against 416 with the status bar shown.
  EXPECT_EQ(home->view()->frame(), (Rect{0, 44, 320, 436}));
  EXPECT_EQ(Animator::shared().last()->name, "StatusBar.hide");
}

}  // namespace
}  // namespace platform::ui
