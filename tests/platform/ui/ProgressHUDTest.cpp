/*
 * Drives a progress overlay through showing and hiding on a clock the tests advance by hand. The
 * overlay is attached to a screen's view, blocks taps on the button beneath, and leaves its
 * superview once a hide completes. An animated hide needs time to pass, while a plain one detaches
 * at once.
 */
#include <gtest/gtest.h>

#include "platform/ui/controllers/ProgressHUD.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

class HiddenCount : public ProgressHUDDelegate {
 public:
  void hudWasHidden(ProgressHUD&) override { ++count; }
  int count = 0;
};

using ProgressHUDTest = tavemo::test::ScreenTest;

TEST_F(ProgressHUDTest, TheOverlayCoversItsViewUntilItHasFadedOutAndThenLeaves) {
  auto screen = std::make_shared<ViewController>();
  show(screen);
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 320, 100});
  screen->view()->addSubview(button);
  auto hud = ProgressHUD::over(screen->view());
  auto hidden = std::make_shared<HiddenCount>();
  hud->setDelegate(hidden);
  hud->setLabelText("正在登录");
  hud->show(true);
  EXPECT_TRUE(driver.isVisible(*hud));
  EXPECT_TRUE(driver.hasText("正在登录"));
  EXPECT_TRUE(driver.find<ActivityIndicatorView>()->isAnimating());
  EXPECT_FALSE(driver.tap(button));  // it takes the touches meant for the screen

  hud->hide(true);
  // An animated hide only starts the fade, so the overlay is still attached here. The detaching
  // and the delegate's single call need the clock to move on by kFadeDuration.
  EXPECT_EQ(hud->superview(), screen->view());
  driver.advance(ProgressHUD::kFadeDuration);
  EXPECT_EQ(hud->superview(), nullptr);
  EXPECT_EQ(hidden->count, 1);
  EXPECT_TRUE(driver.tap(button));
}

TEST_F(ProgressHUDTest, ShowingAgainCallsOffAHideThatIsStillFading) {
  auto screen = std::make_shared<ViewController>();
  show(screen);
  auto hud = ProgressHUD::over(screen->view());
  hud->show(false);
  hud->hide(true);
  hud->show(false);
  // Time passes so that a hide still pending from before would be seen taking the overlay away.
  driver.advance(1);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->superview(), screen->view());
  hud->hide(false);
  EXPECT_EQ(hud->superview(), nullptr);
}

}  // namespace
}  // namespace platform::ui
