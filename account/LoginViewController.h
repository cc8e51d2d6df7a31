#pragma once
// The login form: e-mail and password, a link to the password reset, and the exchange with
// the server that stores the login and brings the main screen.

#include "account/AccountFormViewController.h"
#include "platform/ui/controls/Button.h"

namespace tavemo {

class LoginViewController : public AccountFormViewController {
 public:
  LoginViewController();

  void viewDidLoad() override;

  const std::shared_ptr<platform::ui::TextField>& passwordField() const { return field(1); }
  const std::shared_ptr<platform::ui::Button>& iforgetButton() const { return iforgetButton_; }

  void submit() override;
  void goLogin();
  // Opens the reset screen over this one.
  void iforgetLar();

  void downloadFinished(const TransmitterMap& map) override;
  void downloadFailed(const TransmitterMap& map) override;

 protected:
  void alertFinished(int tag, int buttonIndex) override;

 private:
  std::shared_ptr<platform::ui::Button> iforgetButton_;
};

}  // namespace tavemo
