#pragma once
// Opens the text-message composer with the text of a message link, from a given screen.

#include <memory>
#include <string>

#include "platform/ui/controllers/MessageComposeViewController.h"

namespace tavemo {

class SendMsgHandler : public platform::ui::MessageComposeViewControllerDelegate,
                       public std::enable_shared_from_this<SendMsgHandler> {
 public:
  static constexpr const char* kUsageEvent = "SMS_SUPERMARKET";

  // The link text, URL-form encoded: "+" becomes a space, escapes are UTF-8 bytes. Text that
  // does not decode leaves an empty message.
  void setMessage(const std::string& encoded);
  const std::string& message() const { return message_; }
  // Not retained.
  void setViewController(std::weak_ptr<platform::ui::ViewController> controller) {
    viewController_ = std::move(controller);
  }
  // Presents the composer; nothing when the device cannot send texts or no screen is set.
  void show();

  void messageComposeViewControllerDidFinish(platform::ui::MessageComposeViewController& controller,
                                             platform::ui::MessageComposeResult result) override;

 private:
  std::string message_;
  std::weak_ptr<platform::ui::ViewController> viewController_;
};

}  // namespace tavemo
