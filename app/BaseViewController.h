#pragma once
// The main screen of a signed-in user: today's lunar date as the title, the More and family
// buttons on the bar (tags 1001, 1002), the scene shelf with the daily board below, the
// update check, and, once per installation, the update guide laid over everything.

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserInfo.h"
#include "platform/http/Call.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "scenes/MainSceneViewController.h"

namespace tavemo {

class WelcomeViewController;

class BaseViewController : public platform::ui::ViewController, public platform::ui::AlertViewDelegate {
 public:
  static constexpr int kMoreButtonTag = 1001;
  static constexpr int kRelationButtonTag = 1002;
  static constexpr int kUpdateGuideTag = 1018;
  // The round shortcut to today's shopping list, at the main screen's lower right.
  static constexpr int kShoppingCartButtonTag = 1003;
  static constexpr int kUpdateAlertTag = 5;
  // A declined update offer keeps the check quiet this long.
  static constexpr double kRecheckSeconds = 604800;
  static constexpr double kButtonFadeSeconds = 0.3;
  static constexpr double kGuideFadeSeconds = 0.9;
  // The title, filled with the lunar date and the day ("M月d日").
  static constexpr const char* kCalendarTitleFormat = "农历%@  %@";

  BaseViewController();
  ~BaseViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void openMoreManager();
  void openRelationManager();
  // Hides the bar buttons and pushes today's shopping list.
  void openShoppingCart();
  void hideNavigationBarButtons();
  // Handler of "pushtoYijiDetail": the object is a map {"yi", "ji", "name", "yijiType"}.
  void pushtoYijiDetail(const platform::Notification& notification);

  void checkForUpdate();
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;
  // Fades the update guide out; it stays in the view tree.
  void iKnowiKnow();

  // The update guide: shown until "updateuserguide" is stored.
  static bool isNeedToShowUpdateGuide();
  static void persistNoNeedUpdateGuide();

  const std::shared_ptr<platform::ui::Label>& calendarTitleLabel() const { return calendarTitleLabel_; }
  const std::shared_ptr<MainSceneViewController>& mainSceneViewController() const { return mainSceneViewController_; }
  const std::shared_ptr<platform::ui::View>& updateGuideView() const { return updateGuideView_; }
  const std::string& msgLink() const { return msgLink_; }

 protected:
  // The screens this one opens; none until their issues build them.
  virtual std::shared_ptr<MainSceneViewController> makeMainSceneViewController();
  virtual std::shared_ptr<platform::ui::ViewController> makeYijiDetailViewController(const platform::UserInfo& detail);

 private:
  void appVersionRetrieveRequestDone(const std::string& body);
  void appVersionRetrieveRequestFail();
  void updateCalendarTitle();
  void addNavigationBarButtons();
  void addShoppingCartButton();
  void showUpdateGuide();

  std::shared_ptr<platform::ui::Label> calendarTitleLabel_;
  std::shared_ptr<MainSceneViewController> mainSceneViewController_;
  std::shared_ptr<platform::ui::View> updateGuideView_;
  std::shared_ptr<WelcomeViewController> updateGuide_;
  std::string msgLink_;
  std::shared_ptr<platform::Observation> yijiDetailObservation_;
  platform::http::ScopedCall versionCall_;
};

}  // namespace tavemo
