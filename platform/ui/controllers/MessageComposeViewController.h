#pragma once
// The text-message composer: recipients and a body under a bar with "取消" and "发送". There is
// no telephone here: a sent message is appended, one JSON object a line, to the outbox file in
// the documents folder. The delegate hears sent, cancelled or failed and dismisses the
// composer (without a delegate it dismisses itself). Its view's driver verbs are "send" and
// "cancel"; the fields offer "type".

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class Label;
class NavigationBar;
class TextField;

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MessageComposeViewController;

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                     MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ViewController {
 public:
  // Whether the device can send text messages: what setCanSendText said, else the environment
  // (TAVEMO_CAN_SEND_TEXT "0" or "no" says it cannot), else it can.
  static bool canSendText();
  // Nothing: back to the environment's answer.
  static void setCanSendText(std::optional<bool> can);
  // documents/outbox.jsonl of the current app folders.
  static std::filesystem::path outboxFile();

  MessageComposeViewController();
  ~MessageComposeViewController() override;

  // What the recipients field holds, split at commas, semicolons and spaces.
  std::vector<std::string> recipients() const;
  void setRecipients(const std::vector<std::string>& recipients);
  const std::string& body() const;
  void setBody(std::string body);

  // Not retained.
  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The bar buttons' work: send appends to the outbox (failed when the device cannot send
  // texts or the outbox cannot be written); cancel sends nothing.
  void send();
  void cancel();

  void loadView() override;
  void viewDidAppear(bool animated) override;

  // The fields, for typing.
  std::shared_ptr<TextField> recipientsField();
  std::shared_ptr<TextField> bodyField();

 private:
  void finish(MessageComposeResult result);
  bool appendToOutbox(const std::vector<std::string>& to, const std::string& body) const;
  void updateSendButton();

  std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<NavigationItem> item_;
  std::shared_ptr<BarButtonItem> sendItem_;
  std::shared_ptr<TextField> to_;
  std::shared_ptr<TextField> body_;
  bool finished_ = false;
};

}  // namespace platform::ui
