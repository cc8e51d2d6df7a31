/*
 * Hosts harness screens in one shared window, settling layout, alerts and the main loop after a
 * change of root.
 */
#include "fuzz/ScreenHost.h"

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "store/dao.h"

namespace tavemo::fuzz {

namespace {
std::shared_ptr<platform::ui::Window> madeWindow() {
  sandbox();
  dao::getInstance()->DBVersionUpdateTo("2");
  platform::ui::Application::shared().setDeliversDeviceToken(false);
  auto window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  return window;
}
}  // namespace

// The window is declared before the driver, so it exists when the driver takes it.
ScreenHost::ScreenHost() : window_(madeWindow()), driver_(window_) {}

ScreenHost& ScreenHost::shared() {
  static ScreenHost host;
  return host;
}

void ScreenHost::show(const std::shared_ptr<platform::ui::ViewController>& screen) {
  if (window_->rootViewController() == screen) return;
  window_->setRootViewController(screen);
  settle();
}

void ScreenHost::settle() {
  driver_.settle();
  // The limit of 8 ends the loop even if closing an alert keeps raising another.
  for (int i = 0; i < 8 && driver_.currentAlert(); ++i) {
    driver_.tapAlertButton(0);
    driver_.settle();
  }
  platform::RunLoop::main().runUntilIdle();
}

}  // namespace tavemo::fuzz
