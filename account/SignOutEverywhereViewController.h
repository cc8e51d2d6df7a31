#pragma once
// Signing the account out on every other device: the password asked, the server gives the
// account a new access secret, and only this device, which receives it, stays signed in.

#include "account/AccountChangeViewController.h"

namespace tavemo {

class SignOutEverywhereViewController : public AccountChangeViewController {
 public:
  SignOutEverywhereViewController();

  const std::shared_ptr<platform::ui::TextField>& passwordField() const { return field(0); }

  void submit() override;

 protected:
  void changeDone(const Json& answer) override;
};

}  // namespace tavemo
