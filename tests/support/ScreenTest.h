#pragma once
// The fixture of every screen test: a fresh test environment (manual clock, temp folders), a
// key window of 320 × 480 points and the headless driver. Screens of the app ask for the
// store at its current schema version; toolkit tests go without one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Window.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

// Runs the loop, settling the screens, until `done` holds or 30 s of real time have gone
// (threads answer in real time); settles once more either way.
inline bool waitFor(platform::ui::UIDriver& driver, const std::function<bool()>& done) {
  bool ok = platform::RunLoop::main().runUntil(
      [&] {
        driver.settle();
        return done();
      },
      30);
  driver.settle();
  return ok;
}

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

  bool waitFor(const std::function<bool()>& done) { return test::waitFor(driver, done); }

  // The titles of the shared menu's items on screen, in order; none while it is hidden.
  std::vector<std::string> menuTitles() const {
    std::vector<std::string> titles;
    auto menu = platform::ui::MenuController::shared().menuView();
    if (!menu || !driver.isVisible(*menu)) return titles;
    for (const auto& v : menu->subviews())
      if (driver.isVisible(*v)) titles.push_back(v->displayedText());
    return titles;
  }
  bool chooseMenuItem(const std::string& title) const {
    return driver.perform(platform::ui::MenuController::shared().menuView(), "choose", title);
  }

  TestEnvironment env;
  std::shared_ptr<platform::ui::Window> window;
  platform::ui::UIDriver driver;
};

// One plain screen on the window, with views added to it.
class OnScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    screen = std::make_shared<platform::ui::ViewController>();
    show(screen);
  }
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> view) {
    screen->view()->addSubview(view);
    return view;
  }
  std::shared_ptr<platform::ui::ViewController> screen;
};

// A screen that writes its lifecycle calls into a log ("name willAppear").
class LoggingScreen : public platform::ui::ViewController {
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

}  // namespace tavemo::test
