#pragma once
// A fresh key window, manual clock and app folder per test, driven through UIDriver.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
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

// One plain screen on the window, with views added to it.
class OnScreenTest : public UiTest {
 protected:
  void SetUp() override {
    screen = std::make_shared<ViewController>();
    show(screen);
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> view) {
    screen->view()->addSubview(view);
    return view;
  }
  std::shared_ptr<ViewController> screen;
};

// A screen that writes its lifecycle calls into a log ("name willAppear").
class LoggingScreen : public ViewController {
 public:
  LoggingScreen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
  void viewDidLoad() override { log_->push_back(name_ + " load"); }
  void viewWillAppear(bool) override { log_->push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { log_->push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { log_->push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { log_->push_back(name_ + " didDisappear"); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

}  // namespace platform::ui
