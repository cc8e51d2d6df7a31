/*
 * Base for screen tests: construction brings the store to version "2" and makes the window key,
 * and show() puts in a root controller and lets it settle.
 */
#pragma once
// A window of 320 × 480 points on the manual clock, in a fresh app folder, with the driver.

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

class ScreenFixture : public ::testing::Test {
 protected:
  ScreenFixture() : window_(std::make_shared<platform::ui::Window>()), driver_(window_) {
    dao::getInstance()->DBVersionUpdateTo("2");
    window_->makeKeyAndVisible();
  }
  ~ScreenFixture() override {
    // Members outlive this body, so the screens go and pending work runs while the folder and
    // clock still exist.
    window_->setRootViewController(nullptr);
    platform::RunLoop::main().runUntilIdle();
  }

  void show(std::shared_ptr<platform::ui::ViewController> root) {
    window_->setRootViewController(std::move(root));
    driver_.settle();
  }

  TempAppFolder folder_;
  ManualClockScope clock_;
  std::shared_ptr<platform::ui::Window> window_;
  platform::ui::UIDriver driver_;
};

}  // namespace tavemo::test
