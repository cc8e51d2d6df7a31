#pragma once
// Changing the password of the signed-in account: the current one, then the new one twice
// (the registration's rules). The server answers a new access secret for this device, which
// stays signed in; every other device must sign in again.

#include "account/AccountChangeViewController.h"

namespace tavemo {

class ChangePasswordViewController : public AccountChangeViewController {
 public:
  ChangePasswordViewController();

  const std::shared_ptr<platform::ui::TextField>& oldPasswordField() const { return field(0); }
  const std::shared_ptr<platform::ui::TextField>& newPasswordField() const { return field(1); }
  const std::shared_ptr<platform::ui::TextField>& rePasswordField() const { return field(2); }

  void submit() override;

 protected:
  void changeDone(const Json& answer) override;
};

}  // namespace tavemo
