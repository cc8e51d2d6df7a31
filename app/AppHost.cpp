#include "app/AppHost.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/shell/WindowShell.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/LocationManager.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/DriverScript.h"

namespace tavemo {

using platform::ui::Application;

namespace {
bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

const std::map<std::string, platform::ui::Key> kKeys = {
    {"Return", platform::ui::Key::Return}, {"Backspace", platform::ui::Key::Backspace},
    {"Escape", platform::ui::Key::Escape}, {"Tab", platform::ui::Key::Tab},
    {"Left", platform::ui::Key::Left},     {"Right", platform::ui::Key::Right},
    {"Up", platform::ui::Key::Up},         {"Down", platform::ui::Key::Down},
};
}  // namespace

AppHost::AppHost(Options options) : options_(std::move(options)) {}
AppHost::~AppHost() = default;

void AppHost::launch() {
  platform::AppFolders::current().create();
  platform::render::Image::setScreenScale(options_.scale);
  if (!options_.location.empty()) {
    auto at = platform::ui::LocationCoordinate::parse(options_.location);
    if (!at) std::fprintf(stderr, "--location %s is not \"lat,lon\": no position\n", options_.location.c_str());
    platform::ui::LocationManager::setSimulatedPosition(at);
  }
  auto& app = Application::shared();
  app.setURLSchemes({AppDelegate::kURLScheme});
  delegate_ = std::make_shared<AppDelegate>();
  app.setDelegate(delegate_);
  app.launch();
}

void AppHost::deliverEvents() {
  auto& app = Application::shared();
  for (const auto& url : options_.openURLs) app.deliverOpenURL(url);
  for (const auto& payload : options_.pushPayloads) app.deliverRemoteNotification(payload);
}

int AppHost::run() {
  if (options_.headless || !hasDisplay()) return runTour();
  platform::shell::WindowShell shell(options_.scale, platform::DeviceInfo::current().displayName);
  if (!shell.open()) {
    std::fprintf(stderr, "no window (%s): walking the screens headless instead\n", shell.lastError().c_str());
    return runTour();
  }
  launch();
  deliverEvents();
  auto window = delegate_->window();
  std::uint64_t painted = 0;
  platform::shell::WindowShell::Callbacks callbacks;
  callbacks.paint = [&](platform::render::Canvas& canvas) {
    painted = platform::ui::displayRevision();
    window->paint(canvas);
  };
  callbacks.touch = [&](platform::ui::TouchPhase phase, platform::ui::Point p) { window->sendTouch(phase, p); };
  callbacks.text = [&](const std::string& text) { window->insertText(text); };
  callbacks.key = [&](const std::string& name) {
    if (auto it = kKeys.find(name); it != kKeys.end()) window->sendKey(it->second);
  };
  callbacks.needsDisplay = [&] {
    return painted != platform::ui::displayRevision() ||
           platform::ui::Animator::shared().isAnimating(platform::Clock::currentTime());
  };
  int code = shell.run(callbacks);
  Application::shared().terminate();
  return code;
}

int AppHost::runTour() {
  // The walk runs on a manual clock that starts now, so timers and fades are stepped exactly.
  auto clock = std::make_shared<platform::ManualClock>(std::chrono::system_clock::now());
  platform::Clock::setCurrent(clock);
  options_.scale = 2;
  std::string error;
  auto script = platform::ui::DriverScript::load(platform::AppFolders::current().resources / "tour" / "tour.json", &error);
  if (!script) {
    std::fprintf(stderr, "tour: %s\n", error.c_str());
    return 1;
  }
  launch();
  deliverEvents();
  // Each subsystem offers its screens by name; the tour opens them without knowing them.
  platform::ui::UIDriver driver(delegate_->window());
  platform::ui::DriverScriptRunner runner(driver, appScreens(), {options_.tourFolder, options_.scale});
  runner.setPictureCallback([](const std::filesystem::path& file) {
    std::printf("%s\n", std::filesystem::absolute(file).c_str());
    std::fflush(stdout);
  });
  bool ok = runner.run(*script);
  if (!ok) std::fprintf(stderr, "tour: %s\n", runner.error().c_str());
  Application::shared().terminate();
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace tavemo
