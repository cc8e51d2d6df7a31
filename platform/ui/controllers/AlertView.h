#pragma once
// A modal alert over the window: title, message and buttons. Buttons are numbered as the
// phone numbers them: the cancel button (when there is one) is 0, the others follow in order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ButtonOverlayView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class AlertView;
class ScrollView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {}
  virtual void willPresentAlertView(AlertView& alertView) {}
  virtual void didPresentAlertView(AlertView& alertView) {}
  virtual void alertViewWillDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
  virtual void alertViewDidDismissWithButtonIndex(AlertView& alertView, int buttonIndex) {}
};

class AlertView : public ButtonOverlayView {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::string& message() const { return message_; }
  void setMessage(std::string message);
  // Not retained.
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

  // Shown over the key window's content; nothing happens without a key window.
  void show();

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "AlertView"; }

 protected:
  void styleButton(Button& button, int index) override;
  void notify(Event event, int buttonIndex) override;
  void willAppear(Window& window) override;
  void didLeave(Window& window) override;

 private:
  // Buttons in screen order: two side by side, otherwise stacked with the cancel button last.
  std::vector<int> displayOrder() const;

  std::string title_;
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  Rect box_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::shared_ptr<ScrollView> messageScroll_;
};

}  // namespace platform::ui
