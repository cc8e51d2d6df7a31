#pragma once
// The password reset form: one e-mail field; the server mails the way to a new password and
// answers by "status" and "status_no".

#include "account/AccountFormViewController.h"

namespace tavemo {

class IForgetViewController : public AccountFormViewController {
 public:
  IForgetViewController();

  std::optional<std::string> titleForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  // The focus stays in the e-mail field.
  bool textFieldShouldReturn(platform::ui::TextField& field) override { return false; }

  void submit() override;
  void iReallyForgot();

  void downloadFinished(const TransmitterMap& map) override;
  void downloadFailed(const TransmitterMap& map) override;

 protected:
  void alertFinished(int tag, int buttonIndex) override;
};

}  // namespace tavemo
