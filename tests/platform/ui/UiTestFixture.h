#pragma once
// A fresh key window, manual clock and app folder per test, driven through UIDriver.

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "tests/support/TestSupport.h"

namespace platform::ui {

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    Application::shared().resetForTesting();
    Application::shared().setDeliversDeviceToken(false);
    Animator::shared().reset();
    window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    driver = UIDriver(window);
  }

  ~UiTest() override {
    // Whatever is still scheduled (transitions, deceleration) finishes while the clock is manual.
    RunLoop::main().advance(10);
    window.reset();
    driver = UIDriver();
    Animator::shared().reset();
    Application::shared().resetForTesting();
  }

  void show(const std::shared_ptr<ViewController>& root) {
    window->setRootViewController(root);
    driver.settle();
  }

  tavemo::test::TempAppFolder folder;
  tavemo::test::ManualClockScope clock;
  std::shared_ptr<Window> window;
  UIDriver driver;
};

}  // namespace platform::ui
