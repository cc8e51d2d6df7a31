#pragma once
// The application object: launch (crash report, analytics, push registration, database
// migration, the choice between the main and the welcome screen, the fading splash), the two
// flips between those worlds, the return to the foreground, the app's URL scheme, the push
// token and incoming push alerts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace tavemo {

class BaseViewController;
class DataSyncUpProcessor;

class AppDelegate : public platform::ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr int kSplashTag = 1888;
  // Badge, sound and alert.
  static constexpr int kPushTypes = platform::ui::RemoteNotificationTypeBadge |
                                    platform::ui::RemoteNotificationTypeSound |
                                    platform::ui::RemoteNotificationTypeAlert;
  static constexpr const char* kURLScheme = "kxscenesendmsg";

  AppDelegate();
  ~AppDelegate() override;

  bool didFinishLaunchingWithOptions(const platform::ui::LaunchOptions& options) override;
  void willEnterForeground() override;
  bool handleOpenURL(const std::optional<std::string>& url) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) override;
  void didReceiveRemoteNotification(const std::string& payload) override;

  void flipToMainViewController();
  void flipToLoginViewController();
  // Takes the splash (the window's view tagged 1888) away.
  void removeLoadingView();

  const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
  // The last main screen built; kept across the flip to the welcome screen.
  const std::shared_ptr<BaseViewController>& rootViewController() const { return rootViewController_; }
  const std::shared_ptr<DataSyncUpProcessor>& syncUpProcessor() const { return syncUpProcessor_; }

  // Reports an uncaught exception as the error "Uncaught" / "Crash!" before the process ends.
  static void installUncaughtExceptionHandler();

 protected:
  // The screens each world starts with.
  virtual std::shared_ptr<BaseViewController> makeBaseViewController();
  virtual std::shared_ptr<platform::ui::ViewController> makeWelcomeViewController();

 private:
  void registerForPushMessages();
  // Whether the stored login's account has its `user` row here.
  static bool hasStoredAccount();
  std::shared_ptr<platform::ui::ViewController> makeMainScreen();
  DataSyncUpProcessor& processor();

  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<BaseViewController> rootViewController_;
  std::shared_ptr<DataSyncUpProcessor> syncUpProcessor_;
  std::shared_ptr<platform::Observation> flipToMainObservation_;
  std::shared_ptr<platform::Observation> flipToLoginObservation_;
  // The database is a newer app's or damaged beyond what this run could repair.
  bool keptOutOfDatabase_ = false;
};

}  // namespace tavemo
