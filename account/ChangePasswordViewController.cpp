#include "account/ChangePasswordViewController.h"

#include "account/RegisterViewController.h"
#include "account/User.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Utf8.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

namespace {
const std::vector<AccountFormViewController::FieldSetting> kFields = {
    {"ChangePasswordViewController.oldPassword.label", 80, "ChangePasswordViewController.oldPassword.placeholder",
     KeyboardType::Default, ReturnKeyType::Next, TextFieldViewMode::Always, true},
    {"ChangePasswordViewController.newPassword.label", 80, "RegistrViewController.password.placeholder",
     KeyboardType::Default, ReturnKeyType::Next, TextFieldViewMode::Always, true},
    {"RegistrViewController.rePassword.label", 80, "ChangePasswordViewController.rePassword.placeholder",
     KeyboardType::Default, ReturnKeyType::Go, TextFieldViewMode::Always, true},
};
}  // namespace

ChangePasswordViewController::ChangePasswordViewController()
    : AccountChangeViewController("ChangePasswordViewController",
                                  {"ChangePasswordViewController.title", "otherButtonTitles.cancel",
                                   "ChangePasswordViewController.rightButtonItem"},
                                  kFields, "ChangePasswordViewController.sectionHeader") {}

void ChangePasswordViewController::submit() {
  if (refuseEmpty(0, "ChangePasswordViewController.noOldPassword")) return;
  const std::string& password = newPasswordField()->text();
  // The registration's rule, in characters.
  if (platform::codePointCount(password) <= RegisterViewController::kShortestRefused) {
    showAlert(localizedString("RegistrViewController.passwdWarning1.title"),
              localizedString("RegistrViewController.passwdWarning1.msg"), localizedString("cancelButtonTitle.iSee"),
              {}, kPlainAlert);
    return;
  }
  if (rePasswordField()->text() != password) {
    showAlert(localizedString("RegistrViewController.passwdWarning2.title"),
              localizedString("RegistrViewController.passwdWarning2.msg"), localizedString("cancelButtonTitle.iSee"),
              {}, kPlainAlert);
    return;
  }
  sendChange({{"password", oldPasswordField()->text()}, {"newpassword", password}},
             &DataTransmitter::startChangePassword);
}

void ChangePasswordViewController::changeDone(const Json&) {
  // The shared user holds the access secret it signs with.
  User::getInstance()->reloadBasicUserData();
  showDone(localizedString("ChangePasswordViewController.done.title"),
           localizedString("ChangePasswordViewController.done.msg"));
}

}  // namespace tavemo
