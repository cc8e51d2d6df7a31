/*
 * Takes a signed-in account's change from the form to the server and back. A subclass's submit
 * checks its fields with refuseEmpty and hands its input to sendChange; the answer arrives in
 * downloadFinished, which calls the subclass's changeDone, or in downloadFailed. Both end the
 * exchange first, so the running mark is clear before an alert shows and the form can be sent
 * again after a failure.
 */
#include "account/AccountChangeViewController.h"

#include "account/ServerRefusal.h"
#include "account/User.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

AccountChangeViewController::AccountChangeViewController(std::string nibName, Texts texts,
                                                         std::vector<FieldSetting> fields, const char* headerKey)
    : AccountFormViewController(std::move(nibName), texts, std::move(fields)), headerKey_(headerKey) {}

std::optional<std::string> AccountChangeViewController::titleForHeaderInSection(TableView&, int) {
  if (!headerKey_) return std::nullopt;
  return localizedString(headerKey_);
}

bool AccountChangeViewController::refuseEmpty(std::size_t row, const char* titleKey) {
  if (!field(row)->text().empty()) return false;
  showAlert(localizedString(titleKey), "", localizedString("cancelButtonTitle.iSee"), {}, kPlainAlert);
  field(row)->becomeFirstResponder();
  return true;
}

void AccountChangeViewController::sendChange(std::map<std::string, std::string> input,
                                             void (DataTransmitter::*start)()) {
  resignFields();
  if (isDuringExecuting()) return;
  // Replaces any "userid" the caller put in. DataTransmitter finds the signing secret by this id
  // and holds the uid in the answer against it.
  input["userid"] = User::currentLogInID();
  startExchange(input, start);
}

void AccountChangeViewController::downloadFinished(const TransmitterMap& map) {
  exchangeEnded();
  if (map) changeDone(*map);
}

void AccountChangeViewController::downloadFailed(const TransmitterMap& map) {
  exchangeEnded();
  if (map && ServerRefusal::refusesSignIn(*map)) return;
  showFailure(map);
}

void AccountChangeViewController::showDone(const std::string& title, const std::string& message) {
  showAlert(title, message, localizedString("cancelButtonTitle.good"), {}, kDoneAlert);
}

void AccountChangeViewController::alertFinished(int tag, int buttonIndex) {
  // Other tags go to the base, which handles kFocusEmailAlert and leaves the form open.
  if (tag == kDoneAlert) back();
  else AccountFormViewController::alertFinished(tag, buttonIndex);
}

}  // namespace tavemo
