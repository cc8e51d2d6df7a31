/*
 * Sends the typed e-mail address to the server as a password reset request and turns the answer
 * into an alert. submit checks the address on the device before iReallyForgot starts the exchange,
 * which ends in downloadFinished or downloadFailed. Each alert carries a tag, and alertFinished
 * uses it to decide whether the screen closes or the base class handles the button.
 */
#include "account/IForgetViewController.h"

#include "common/EmailFormat.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

using namespace platform::ui;
using platform::formatText;
using platform::localizedString;

namespace {
const std::vector<AccountFormViewController::FieldSetting> kFields = {
    {"IForgetViewController.Email", 80, "IForgetViewController.emailField", KeyboardType::EmailAddress,
     ReturnKeyType::Default, TextFieldViewMode::WhileEditing, false},
};
}  // namespace

IForgetViewController::IForgetViewController()
    : AccountFormViewController("IForgetViewController",
                                {"IForgetViewController.title", "IForgetViewController.leftButtonItem",
                                 "IForgetViewController.rightButtonItem"},
                                kFields) {}

std::optional<std::string> IForgetViewController::titleForHeaderInSection(TableView&, int) {
  return localizedString("IForgetViewController.sectionHeader");
}

void IForgetViewController::submit() {
  resignFields();
  const std::string& email = emailField()->text();
  if (email.empty()) {
    showAlert(localizedString("IForgetViewController.emailWarning.title"), "",
              localizedString("cancelButtonTitle.iSee"), {}, kFocusEmailAlert);
    return;
  }
  // Runs after the empty check, so a blank field gets its own wording instead of the format
  // warning.
  if (!isEmailFormat(email)) {
    showAlert(localizedString("IForgetViewController.emailWarning2.title"), "",
              localizedString("cancelButtonTitle.iSee"), {}, kFocusEmailAlert);
    return;
  }
  if (isDuringExecuting()) return;
  iReallyForgot();
}

void IForgetViewController::iReallyForgot() {
  startExchange({{"email", emailField()->text()}}, &DataTransmitter::startIForgot);
}

void IForgetViewController::downloadFinished(const TransmitterMap& map) {
  // Comes before every return below, so an unreadable answer or a server message ends the exchange
  // just as a success does.
  exchangeEnded();
  if (!map) {
    // Not an answer the server gives (not JSON): say the request did not get through.
    showFailure(map);
    return;
  }
  // A message shown here ends the handling, so status and status_no are read only when there was
  // none to show.
  if (showServerMessage(*map, "cancelButtonTitle.no")) return;
  const std::string email = emailField()->text();
  if (stringForKey(*map, "status") == "success") {
    showAlert(formatText("%@%@.", {localizedString("IForgetViewController.emailSend.msgOK"), email}), "",
              localizedString("cancelButtonTitle.good"), {}, kSentAlert);
    return;
  }
  // Without a success, "0" shows a fixed text, while "-1" puts the typed address in front of its
  // text. Both use kFocusEmailAlert, not kSentAlert, so closing them does not lead to back().
  std::string number = stringForKey(*map, "status_no");
  if (number == "0")
    showAlert(localizedString("IForgetViewController.emailSend.msg1"), "", localizedString("cancelButtonTitle.good"), {},
              kFocusEmailAlert);
  else if (number == "-1")
    showAlert(formatText("%@%@.", {email, localizedString("IForgetViewController.emailSend.msg2")}), "",
              localizedString("cancelButtonTitle.good"), {}, kFocusEmailAlert);
}

void IForgetViewController::downloadFailed(const TransmitterMap& map) {
  exchangeEnded();
  showFailure(map);
}

void IForgetViewController::alertFinished(int tag, int buttonIndex) {
  // Only the alert for a mailed reset leaves the screen, whichever button closed it.
  if (tag == kSentAlert) back();
  else AccountFormViewController::alertFinished(tag, buttonIndex);
}

}  // namespace tavemo
