/*
 * Keeps a decoded message and a weakly held screen, and presents the text composer with them.
 * Callers set both before show(); when the composer finishes, the delegate method undoes what
 * show() did to the status bar.
 */
#include "kit/SendMsgHandler.h"

#include "common/URLFormat.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/Application.h"

namespace tavemo {

using namespace platform::ui;

void SendMsgHandler::setMessage(const std::string& encoded) {
  message_ = stringByDecodingURLFormat(encoded).value_or("");
}

void SendMsgHandler::show() {
  auto presenter = viewController_.lock();
  // Checked before the status bar changes, so a call that presents nothing leaves the bar as it
  // was.
  if (!presenter || !MessageComposeViewController::canSendText()) return;
  Application::shared().setStatusBarStyle(StatusBarStyle::Default, true);
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setBody(message_);
  composer->setRecipients({});
  composer->setMessageComposeDelegate(weak_from_this());
  presenter->presentModalViewController(composer, true);
}

// The result is ignored: a sent, cancelled or failed message is logged, closed and announced to
// the tab bar in the same way.
void SendMsgHandler::messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                           MessageComposeResult) {
  platform::Analytics::shared().logEvent(kUsageEvent);
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackOpaque, true);
  controller.dismissModalViewControllerAnimated(true);
  platform::NotificationCenter::defaultCenter().post("showBlackTabBar");
}

}  // namespace tavemo
