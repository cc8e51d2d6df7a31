#pragma once
// The modal container of an opened scene: a black translucent bar with its shadow, closed by
// "closeScene", and the text-message sender of "kxscenesendmsg" links.

#include <memory>

#include "kit/SendMsgHandler.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"

namespace tavemo {

class SceneNavigationController : public platform::ui::NavigationController {
 public:
  static constexpr const char* kSendMessageNotification = "kxscenesendmsg";
  static constexpr const char* kCloseSceneNotification = "closeScene";

  explicit SceneNavigationController(std::shared_ptr<platform::ui::ViewController> root);

  void viewDidLoad() override;
  // Dismisses the container, animated.
  void closeScene();
  // The message of a "kxscenesendmsg" notification into the composer, presented from here.
  void sendMsg(const platform::Notification& notification);
  // Restores the opaque status bar first.
  void dismissScene(bool animated);

  const std::shared_ptr<SendMsgHandler>& msgHandler() const { return msgHandler_; }

 private:
  std::shared_ptr<SendMsgHandler> msgHandler_;
  std::shared_ptr<platform::Observation> sendObservation_;
  std::shared_ptr<platform::Observation> closeObservation_;
};

}  // namespace tavemo
