/*
 * Asks for the password, then for a confirmation, and only then sends the deletion request. submit
 * raises the confirm alert, its answer arrives in alertFinished, and changeDone ends a completed
 * deletion on the welcome screen. The password is not carried between these steps: deleteAccount
 * reads it from the field when it sends.
 */
#include "account/DeleteAccountViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

namespace {
// submit passes the delete text ahead of the cancel text, so button 0 deletes. Reordering those
// texts without changing this index would make cancel delete the account.
constexpr int kDeleteButtonIndex = 0;
}  // namespace

DeleteAccountViewController::DeleteAccountViewController()
    : AccountChangeViewController("DeleteAccountViewController",
                                  {"DeleteAccountViewController.title", "otherButtonTitles.cancel",
                                   "DeleteAccountViewController.rightButtonItem"},
                                  {kPasswordRow}, "DeleteAccountViewController.sectionHeader") {}

void DeleteAccountViewController::submit() {
  if (refuseEmpty(0, "AccountChangeViewController.noPassword")) return;
  resignFields();
  // While an exchange is running, no second confirmation is raised.
  if (isDuringExecuting()) return;
  showAlert(localizedString("DeleteAccountViewController.confirm.title"),
            localizedString("DeleteAccountViewController.confirm.msg"),
            localizedString("DeleteAccountViewController.rightButtonItem"),
            {localizedString("cancelButtonTitle.cancel")}, kConfirmAlert);
}

void DeleteAccountViewController::deleteAccount() {
  sendChange({{"password", passwordField()->text()}}, &DataTransmitter::startDeleteAccount);
}

void DeleteAccountViewController::alertFinished(int tag, int buttonIndex) {
  if (tag == kConfirmAlert) {
    if (buttonIndex == kDeleteButtonIndex) deleteAccount();
    else passwordField()->becomeFirstResponder();
    return;
  }
  AccountChangeViewController::alertFinished(tag, buttonIndex);
}

void DeleteAccountViewController::changeDone(const Json&) {
  // Nothing of the account is left here to go back to: the welcome screen, as after a sign-out.
  auto alert = std::make_shared<AlertView>(localizedString("DeleteAccountViewController.done.title"), "",
                                           std::weak_ptr<AlertViewDelegate>(),
                                           localizedString("cancelButtonTitle.iSee"), std::vector<std::string>{});
  // The empty delegate means closing this alert calls nothing here; the notification is posted
  // without waiting for the tap.
  alert->show();
  platform::NotificationCenter::defaultCenter().post("flipToLoginViewController");
}

}  // namespace tavemo
