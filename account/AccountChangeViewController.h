#pragma once
// What the forms for changing a signed-in account share: each asks the account's password
// (and what is to change), sends the change signed as the account, and says when it is done;
// the done alert closes the form. A refusal of the account's sign-in shows nothing more here:
// the device is signed out and the welcome screen comes (ServerRefusal).

#include <map>
#include <string>
#include <vector>

#include "account/AccountFormViewController.h"

namespace tavemo {

class AccountChangeViewController : public AccountFormViewController {
 public:
  // The row that asks the account's password, as the login form asks it.
  static constexpr FieldSetting kPasswordRow = {
      "LoginViewController.password.label", 80, "LoginViewController.password.placeholder",
      platform::ui::KeyboardType::Default, platform::ui::ReturnKeyType::Go, platform::ui::TextFieldViewMode::Always,
      true};

  // `headerKey` names the text over the rows; nullptr: none.
  AccountChangeViewController(std::string nibName, Texts texts, std::vector<FieldSetting> fields,
                              const char* headerKey);

  std::optional<std::string> titleForHeaderInSection(platform::ui::TableView& tableView, int section) override;

  void downloadFinished(const TransmitterMap& map) override;
  void downloadFailed(const TransmitterMap& map) override;

 protected:
  enum ChangeAlertTag {
    kDoneAlert = 100,  // the change went through: the form closes
    kConfirmAlert,     // asks before an irreversible change; its first button goes on
  };

  // An alert for an empty field, the focus back in it; false when it holds something.
  bool refuseEmpty(std::size_t row, const char* titleKey);
  // Sends the change as the signed-in account, once at a time: `input` takes "userid".
  void sendChange(std::map<std::string, std::string> input, void (DataTransmitter::*start)());
  // After the server's success and this device took the change.
  virtual void changeDone(const Json& answer) = 0;
  void showDone(const std::string& title, const std::string& message);
  void alertFinished(int tag, int buttonIndex) override;

 private:
  const char* headerKey_;
};

}  // namespace tavemo
