#pragma once
// The fixture of every screen test: a fresh test environment (manual clock, temp folders), a
// key window of 320 × 480 points and the headless driver. Screens of the app ask for the
// store at its current schema version; toolkit tests go without one.

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/UIDriver.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

class ScreenTest : public ::testing::Test {
 protected:
  enum class Store { None, Migrated };

  explicit ScreenTest(Store store = Store::None) {
    if (store == Store::Migrated) dao::getInstance()->DBVersionUpdateTo("2");
    // No push-service answer unless a test asks for one.
    platform::ui::Application::shared().setDeliversDeviceToken(false);
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    driver = platform::ui::UIDriver(window);
  }

  ~ScreenTest() override {
    // Whatever is still scheduled (transitions, deceleration) finishes on the manual clock.
    // (The derived fixture's members are gone by now: no appearance calls from here.)
    platform::RunLoop::main().advance(10);
    driver = platform::ui::UIDriver();
    window.reset();
  }

  void show(std::shared_ptr<platform::ui::ViewController> root) {
    window->setRootViewController(std::move(root));
    driver.settle();
  }

  TestEnvironment env;
  std::shared_ptr<platform::ui::Window> window;
  platform::ui::UIDriver driver;
};

}  // namespace tavemo::test
