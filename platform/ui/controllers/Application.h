#pragma once
// The application: its delegate and the lifecycle events a host shell delivers, push
// registration (a simulated push service answers with the device's token), the badge,
// the status bar, and the system URL opener.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

enum RemoteNotificationType : int {
  RemoteNotificationTypeNone = 0,
  RemoteNotificationTypeBadge = 1,
  RemoteNotificationTypeSound = 2,
  RemoteNotificationTypeAlert = 4,
};

enum class StatusBarStyle { Default, BlackTranslucent, BlackOpaque };
enum class StatusBarAnimation { None, Fade, Slide };

using LaunchOptions = std::map<std::string, std::string>;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunchingWithOptions(const LaunchOptions& options) { return true; }
  virtual void willEnterForeground() {}
  // Nothing when the URL could not be read.
  virtual bool handleOpenURL(const std::optional<std::string>& url) { return false; }
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) {}
  virtual void didFailToRegisterForRemoteNotifications(const std::string& error) {}
  // The payload as the push service sends it: a JSON text.
  virtual void didReceiveRemoteNotification(const std::string& payload) {}
  virtual void willResignActive() {}
  virtual void didEnterBackground() {}
  virtual void didBecomeActive() {}
  virtual void willTerminate() {}
};

class Application {
 public:
  // Posted on the default notification centre once the delegate has heard of it.
  static constexpr const char* kDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

  static Application& shared();

  // Kept for the life of the process, as the phone keeps its application delegate.
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }

  // Lifecycle events, delivered by the host shell (or a test) on the main thread.
  bool launch(const LaunchOptions& options = {});
  void enterBackground();
  void enterForeground();
  void terminate();
  bool deliverOpenURL(const std::optional<std::string>& url);
  void deliverRemoteNotification(const std::string& payload);
  void deliverDeviceToken(const std::vector<std::uint8_t>& token);
  bool isActive() const { return active_; }

  // Push messages. Registering asks the push service, which answers on the main run loop
  // with the device token (unless told not to, for tests).
  void registerForRemoteNotificationTypes(int types);
  int enabledRemoteNotificationTypes() const { return enabledTypes_; }
  int registrationCount() const { return registrations_; }
  const std::vector<std::uint8_t>& deviceToken() const { return deviceToken_; }
  void setDeviceToken(std::vector<std::uint8_t> token) { deviceToken_ = std::move(token); }
  void setDeliversDeviceToken(bool delivers) { deliversToken_ = delivers; }
  // The platform's text form of binary data: "<0a1b2c3d 4e5f…>", lower case, groups of four bytes.
  static std::string dataDescription(const std::vector<std::uint8_t>& data);

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int number) { badge_ = number; }

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);

  // The system URL opener. URLs of the app's own schemes come back to its delegate; any other
  // is recorded as opened (nothing leaves the machine).
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void clearOpenedURLs() { openedURLs_.clear(); }
  void setURLSchemes(std::vector<std::string> schemes) { schemes_ = std::move(schemes); }

  Window* keyWindow() const;

 private:
  Application();
  static std::vector<std::uint8_t> defaultDeviceToken();

  std::shared_ptr<ApplicationDelegate> delegate_;
  bool active_ = false;
  int enabledTypes_ = RemoteNotificationTypeNone;
  int registrations_ = 0;
  bool deliversToken_ = true;
  std::vector<std::uint8_t> deviceToken_;
  int badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  std::vector<std::string> openedURLs_;
  std::vector<std::string> schemes_;
};

}  // namespace platform::ui
