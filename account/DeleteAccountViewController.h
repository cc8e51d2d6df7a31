#pragma once
// Deleting the signed-in account: the password asked, then an alert that says what goes (the
// profile, the family members, the test results and the shopping list, on this phone and on
// the server). After the server's success the account's rows and the stored login leave this
// device too, and the welcome screen comes.

#include "account/AccountChangeViewController.h"

namespace tavemo {

class DeleteAccountViewController : public AccountChangeViewController {
 public:
  DeleteAccountViewController();

  const std::shared_ptr<platform::ui::TextField>& passwordField() const { return field(0); }

  // Asks first; the alert's first button deletes.
  void submit() override;
  void deleteAccount();

 protected:
  void changeDone(const Json& answer) override;
  void alertFinished(int tag, int buttonIndex) override;
};

}  // namespace tavemo
