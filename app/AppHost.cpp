#include "app/AppHost.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <unistd.h>

#include "account/DataTransmitter.h"
#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "common/Limits.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/render/Image.h"
#include "platform/shell/WindowShell.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/testing/DriverScript.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "shopping/Todo.h"

namespace tavemo {

using platform::ui::Application;

namespace {
bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

}  // namespace

AppHost::AppHost(Options options) : options_(std::move(options)) {}
// Whatever way the host ends, the preferences set in this run are on the disk.
AppHost::~AppHost() { platform::UserDefaults::synchronizeStandard(); }

void AppHost::launch() {
  platform::AppFolders::current().create();
  platform::render::Image::setScreenScale(options_.scale);
  if (!options_.location.empty()) {
    auto at = platform::device::LocationCoordinate::parse(options_.location);
    if (!at) std::fprintf(stderr, "--location %s is not \"lat,lon\": no position\n", options_.location.c_str());
    platform::device::LocationManager::setSimulatedPosition(at);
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
  auto callbacks = platform::shell::WindowShell::inputTo(window);
  callbacks.paint = [&](platform::render::Canvas& canvas) {
    painted = platform::ui::displayRevision();
    window->paint(canvas);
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
  // A step that jumps the walk a day ahead leaves the app's clock ahead of the server's, which
  // refuses one-time signed requests that far off. The walk posts this once its screens have
  // settled (a timer still waiting is held back by the difference), and the clock rejoins the
  // real time, as a phone's clock follows the network's.
  auto clockToRealTime = platform::NotificationCenter::defaultCenter().addObserver(
      kTourClockToRealTime, [clock](const platform::Notification&) { clock->set(std::chrono::system_clock::now()); });
  auto olderItem = platform::NotificationCenter::defaultCenter().addObserver(
      kTourOlderShoppingItem, [](const platform::Notification&) {
        std::string name = "旧版应用存下的条目：";
        while (platform::utf16Length(name) <= kMaxShoppingItemUnits) name += "土豆、白菜、萝卜、";
        Todo::getInstance()->addNew(name);
        DataTransmitter::initWithUserID(User::currentLogInID())->startUpload();
      });
  options_.scale = 2;
  std::string error;
  auto script = platform::ui::DriverScript::load(platform::AppFolders::current().resources / "tour" / "tour.json", &error);
  if (!script) {
    std::fprintf(stderr, "tour: %s\n", error.c_str());
    return 1;
  }
  // The walk starts as a new installation each time, in folders of its own that go with it,
  // so a login it makes never changes what the next walk (or the person's own app) finds.
  const platform::AppFolders home = platform::AppFolders::current();
  std::string pattern = (std::filesystem::temp_directory_path() / "tavemo-tour-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::fprintf(stderr, "tour: no folder for the walk\n");
    return 1;
  }
  const std::filesystem::path walkRoot = pattern;
  platform::AppFolders::setCurrent(platform::AppFolders::at(walkRoot, home.resources));
  launch();
  deliverEvents();
  // Each subsystem offers its screens by name; the tour opens them without knowing them.
  platform::ui::UIDriver driver(delegate_->window());
  platform::ui::DriverScriptRunner::Options walk{options_.tourFolder, options_.scale};
  // Each walk registers its own new account on a server that remembers the earlier ones.
  walk.variables["run"] = std::to_string(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  platform::ui::DriverScriptRunner runner(driver, appScreens(), walk);
  runner.setPictureCallback([](const std::filesystem::path& file) {
    std::printf("%s\n", std::filesystem::absolute(file).c_str());
    std::fflush(stdout);
  });
  bool ok = runner.run(*script);
  if (!ok) std::fprintf(stderr, "tour: %s\n", runner.error().c_str());
  Application::shared().terminate();
  std::fflush(stdout);
  platform::AppFolders::setCurrent(home);
  std::error_code ec;
  std::filesystem::remove_all(walkRoot, ec);
  return ok ? 0 : 1;
}

}  // namespace tavemo
