/*
 * Styles the bar of a modal container and turns two app-wide notifications into calls on it.
 * viewDidLoad registers both observers and keeps the returned observations in members. A send
 * request goes through sendMsg to the one SendMsgHandler, which presents its composer from this
 * controller; a close request ends in dismissScene.
 */
#include "kit/SceneNavigationController.h"

#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

// The handler has to be owned by a shared_ptr, because it passes weak_from_this() as the
// composer's delegate.
SceneNavigationController::SceneNavigationController(std::shared_ptr<ViewController> root)
    : NavigationController(std::move(root)), msgHandler_(std::make_shared<SendMsgHandler>()) {}

void SceneNavigationController::viewDidLoad() {
  NavigationController::viewDidLoad();
  setWantsFullScreenLayout(true);
  navigationBar()->setBarStyle(BarStyle::BlackTranslucent);
  navigationBar()->setBackgroundColor(Color::clear());
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackTranslucent, true);
  auto shadow = std::make_shared<ImageView>(Image::named("sence_header_shadow.png"));
  shadow->setFrame({0, 44, 320, 8});
  navigationBar()->addSubview(shadow);
  navigationBar()->setBackgroundImage(Image::named("sence_header.png"));

  // Held weakly, so that being registered with the app-wide center does not keep a dismissed
  // container alive.
  auto weak = weakSelf<SceneNavigationController>();
  auto& center = platform::NotificationCenter::defaultCenter();
  sendObservation_ = center.addObserver<SceneNavigationController>(
      weak, kSendMessageNotification,
      [](SceneNavigationController& self, const platform::Notification& n) { self.sendMsg(n); });
  closeObservation_ = center.addObserver<SceneNavigationController>(
      weak, kCloseSceneNotification,
      [](SceneNavigationController& self, const platform::Notification&) { self.closeScene(); });
}

void SceneNavigationController::closeScene() { dismissScene(true); }

void SceneNavigationController::dismissScene(bool animated) {
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackOpaque, true);
  dismissModalViewControllerAnimated(animated);
}

void SceneNavigationController::sendMsg(const platform::Notification& notification) {
  const std::string* message = notification.info<std::string>("message");
  // Screen and message both go in before show(), which reads them at once. A notification without
  // a "message" entry counts as empty text.
  msgHandler_->setViewController(weakSelf<ViewController>());
  msgHandler_->setMessage(message ? *message : "");
  msgHandler_->show();
}

}  // namespace tavemo
