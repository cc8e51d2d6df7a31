#include "account/SignOutEverywhereViewController.h"

#include "account/User.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

namespace {
const std::vector<AccountFormViewController::FieldSetting> kFields = {
    {"LoginViewController.password.label", 80, "LoginViewController.password.placeholder", KeyboardType::Default,
     ReturnKeyType::Go, TextFieldViewMode::Always, true},
};
}  // namespace

SignOutEverywhereViewController::SignOutEverywhereViewController()
    : AccountChangeViewController("SignOutEverywhereViewController",
                                  {"SignOutEverywhereViewController.title", "otherButtonTitles.cancel",
                                   "SignOutEverywhereViewController.rightButtonItem"},
                                  kFields, "SignOutEverywhereViewController.sectionHeader") {}

void SignOutEverywhereViewController::submit() {
  if (refuseEmpty(0, "AccountChangeViewController.noPassword")) return;
  sendChange({{"password", passwordField()->text()}}, &DataTransmitter::startSignOutEverywhere);
}

void SignOutEverywhereViewController::changeDone(const Json&) {
  User::getInstance()->reloadBasicUserData();
  showDone(localizedString("SignOutEverywhereViewController.done.title"),
           localizedString("SignOutEverywhereViewController.done.msg"));
}

}  // namespace tavemo
