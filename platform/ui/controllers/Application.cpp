/*
 * Passes host events on to one delegate and keeps the small state around them: the active flag,
 * push registration, the status bar and opened URLs. Lifecycle calls run the delegate straight
 * away, while the device token after a registration and a URL of the app's own schemes go through
 * the main run loop, so the delegate hears of them after the asking call has returned. Without a
 * delegate the events still update the state.
 */
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/Application.h"

#include <cctype>
#include <cstdio>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}
}  // namespace

Application& Application::shared() {
  return *Environment::current().object<Application>([] { return std::shared_ptr<Application>(new Application()); });
}

Application::Application() : deviceToken_(defaultDeviceToken()) {}

// 32 bytes, stable for an installation (its app folder), as a push service hands out.
std::vector<std::uint8_t> Application::defaultDeviceToken() {
  std::string root = AppFolders::current().root.string();
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : root) h = (h ^ c) * 1099511628211ULL;
  std::vector<std::uint8_t> token;
  for (int i = 0; i < 4; ++i) {
    // h moves on by a fixed step each round, so the four rounds mix different values; four rounds
    // of eight bytes make the 32. The arithmetic is unsigned and wraps.
    std::uint64_t z = (h += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // Lowest byte first, by shifting, so the token does not depend on the machine's byte order.
    for (int b = 0; b < 8; ++b) token.push_back(static_cast<std::uint8_t>(z >> (8 * b)));
  }
  return token;
}

std::string Application::dataDescription(const std::vector<std::uint8_t>& data) {
  std::string text = "<";
  // Two digits and the terminating zero.
  char hex[3];
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    std::snprintf(hex, sizeof hex, "%02x", data[i]);
    text += hex;
  }
  return text + ">";
}

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

bool Application::launch(const LaunchOptions& options) {
  bool answer = delegate_ ? delegate_->didFinishLaunchingWithOptions(options) : true;
  active_ = true;
  if (delegate_) delegate_->didBecomeActive();
  return answer;
}

void Application::enterBackground() {
  // A second call while inactive tells nobody and posts nothing.
  if (!active_) return;
  active_ = false;
  if (delegate_) {
    delegate_->willResignActive();
    delegate_->didEnterBackground();
  }
  platform::NotificationCenter::defaultCenter().post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (delegate_) delegate_->willEnterForeground();
  active_ = true;
  if (delegate_) delegate_->didBecomeActive();
}

void Application::terminate() {
  if (delegate_) {
    // After enterBackground the delegate has already resigned, so it is not told again.
    if (active_) delegate_->willResignActive();
    delegate_->willTerminate();
  }
  active_ = false;
  // What was set without a synchronisation reaches the disk before the process ends.
  UserDefaults::synchronizeStandard();
}

bool Application::deliverOpenURL(const std::optional<std::string>& url) {
  return delegate_ ? delegate_->handleOpenURL(url) : false;
}

void Application::deliverRemoteNotification(const std::string& payload) {
  if (delegate_) delegate_->didReceiveRemoteNotification(payload);
}

void Application::deliverDeviceToken(const std::vector<std::uint8_t>& token) {
  if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void Application::registerForRemoteNotificationTypes(int types) {
  ++registrations_;
  // The simulated service grants whatever was asked for.
  enabledTypes_ = types & (RemoteNotificationTypeBadge | RemoteNotificationTypeSound | RemoteNotificationTypeAlert);
  if (!deliversToken_ || enabledTypes_ == RemoteNotificationTypeNone) return;
  // deviceToken_ is read when the task runs, so a setDeviceToken made in between decides what is
  // delivered.
  RunLoop::main().post([this] { deliverDeviceToken(deviceToken_); });
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
  statusBarStyle_ = style;
  noteDisplayChange();
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
  if (hidden == statusBarHidden_) return;
  // Set before statusBarChanged, so layout that asks isStatusBarHidden sees the new value.
  statusBarHidden_ = hidden;
  if (animation != StatusBarAnimation::None) {
    Animator::shared().begin(hidden ? "StatusBar.hide" : "StatusBar.show");
    Animator::shared().setDuration(0.3);
    Animator::shared().commit();
  }
  if (Window* window = keyWindow()) window->statusBarChanged();
  noteDisplayChange();
}

bool Application::canOpenURL(const std::string& url) const { return !schemeOf(url).empty(); }

bool Application::openURL(const std::string& url) {
  std::string scheme = schemeOf(url);
  if (scheme.empty()) return false;
  // scheme is in lower case by now and the comparison is exact, so an entry of schemes_ matches
  // only when it is lower case too.
  for (const auto& own : schemes_)
    if (own == scheme) {
      RunLoop::main().post([this, url] { deliverOpenURL(url); });
      return true;
    }
  openedURLs_.push_back(url);
  return true;
}

Window* Application::keyWindow() const { return Window::keyWindow(); }


}  // namespace platform::ui
