/*
 * Collects the current password and the new one twice, checks them on the device and sends them as
 * one change. By the time changeDone runs, DataTransmitter has stored the new access secret, and
 * the shared user must take it up before it signs anything else.
 */
#include "account/ChangePasswordViewController.h"

#include "account/User.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

namespace {
// The accessors in the header pick these rows by number, so a change of order must be made there
// too.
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
  // Only emptiness can be judged here; whether the current password is right is for the server to
  // say.
  if (refuseEmpty(0, "ChangePasswordViewController.noOldPassword")) return;
  if (refuseNewPassword(newPasswordField()->text(), rePasswordField()->text())) return;
  // "password" is the current one. The repetition has done its work in refuseNewPassword and is
  // not sent.
  sendChange({{"password", oldPasswordField()->text()}, {"newpassword", newPasswordField()->text()}},
             &DataTransmitter::startChangePassword);
}

void ChangePasswordViewController::changeDone(const Json&) {
  // The shared user holds the access secret it signs with.
  User::getInstance()->reloadBasicUserData();
  showDone(localizedString("ChangePasswordViewController.done.title"),
           localizedString("ChangePasswordViewController.done.msg"));
}

}  // namespace tavemo
