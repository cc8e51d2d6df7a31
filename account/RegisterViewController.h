#pragma once
// The registration form: e-mail, password and its repetition, checked on the device before
// the server creates the account; under the rows, the note with the service agreement link.

#include "account/AccountFormViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

class RegisterViewController : public AccountFormViewController {
 public:
  static platform::ui::Color barTint() { return platform::ui::Color::rgb(138, 174, 47); }

  RegisterViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  const std::shared_ptr<platform::ui::TextField>& passwordField() const { return field(1); }
  const std::shared_ptr<platform::ui::TextField>& rePasswordField() const { return field(2); }
  const std::shared_ptr<platform::ui::ImageView>& footer() const { return footer_; }
  const std::shared_ptr<platform::ui::Button>& tavemoPolicyLink() const { return tavemoPolicyLink_; }

  void submit() override;
  void goRegister();
  // The service agreement in an alert.
  void showPolicy();

  void downloadFinished(const TransmitterMap& map) override;
  void downloadFailed(const TransmitterMap& map) override;

 protected:
  void alertFinished(int tag, int buttonIndex) override;

 private:
  std::shared_ptr<platform::ui::ImageView> footer_;
  std::shared_ptr<platform::ui::Button> tavemoPolicyLink_;
};

}  // namespace tavemo
