/*
 * Asks for the account's password and sends the request that signs the other devices out, using
 * the form and sending of AccountChangeViewController. submit goes no further on an empty
 * password; changeDone ignores the answer's content and reloads the shared user before it shows
 * the done message.
 */
#include "account/SignOutEverywhereViewController.h"

#include "account/User.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

// The password is the only row, which is why submit and passwordField use index 0.
SignOutEverywhereViewController::SignOutEverywhereViewController()
    : AccountChangeViewController("SignOutEverywhereViewController",
                                  {"SignOutEverywhereViewController.title", "otherButtonTitles.cancel",
                                   "SignOutEverywhereViewController.rightButtonItem"},
                                  {kPasswordRow}, "SignOutEverywhereViewController.sectionHeader") {}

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
