/*
 * Puts a read-only row with the current address above the base form and sends the new address with
 * the password. The table therefore has one row more than the form has fields: table methods count
 * the extra row, while field() and refuseEmpty() count from the first field. submit checks the
 * input and calls sendChange, and changeDone shows the address the server answered with.
 */
#include "account/ChangeEmailViewController.h"

#include "account/User.h"
#include "common/EmailFormat.h"
#include "common/TextConventions.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

using namespace platform::ui;
using platform::formatText;
using platform::localizedString;

namespace {
// The order matters: submit reads the address from field 0 through emailField() and the password
// from field 1. The password row's return key submits, since it is last.
const std::vector<AccountFormViewController::FieldSetting> kFields = {
    {"ChangeEmailViewController.email.label", 80, "ChangeEmailViewController.email.placeholder",
     KeyboardType::EmailAddress, ReturnKeyType::Next, TextFieldViewMode::WhileEditing, false},
    AccountChangeViewController::kPasswordRow,
};
}  // namespace

ChangeEmailViewController::ChangeEmailViewController()
    : AccountChangeViewController("ChangeEmailViewController",
                                  {"ChangeEmailViewController.title", "otherButtonTitles.cancel",
                                   "ChangePasswordViewController.rightButtonItem"},
                                  kFields, nullptr) {}

void ChangeEmailViewController::viewDidLoad() {
  AccountChangeViewController::viewDidLoad();
  // Laid out as the form's rows are, the address in grey (it is not typed here); too long, its
  // middle goes.
  currentCell_ = std::make_shared<TableViewCell>();
  currentCell_->setSelectionStyle(TableViewCellSelectionStyle::None);
  currentCell_->contentView()->addSubview(rowLabel(localizedString("ChangeEmailViewController.current.label"), 80));
  auto address = Label::withText({105, 0, 200, kRowHeight}, User::getCurrentEmailAccount(), Font::systemFontOfSize(17),
                                 Color::rgb(128, 128, 128));
  address->setBackgroundColor(Color::clear());
  address->setLineBreakMode(LineBreakMode::TruncateMiddle);
  address->setTag(kCurrentEmailTag);
  currentCell_->contentView()->addSubview(address);
}

// Two fields and the current address make three table rows.
int ChangeEmailViewController::numberOfRowsInSection(TableView& tableView, int section) {
  return AccountChangeViewController::numberOfRowsInSection(tableView, section) + 1;
}

std::shared_ptr<TableViewCell> ChangeEmailViewController::cellForRowAtIndexPath(TableView& tableView,
                                                                                IndexPath indexPath) {
  if (indexPath.row == 0) return currentCell_;
  // Table row 1 is form row 0, the new address, and table row 2 is form row 1, the password. Row 0
  // must be caught above, or the base would be asked for row -1.
  return AccountChangeViewController::cellForRowAtIndexPath(tableView, {indexPath.section, indexPath.row - 1});
}

// The checks run from top to bottom, so one alert shows at a time, for the first field at fault. A
// field of spaces is not empty to refuseEmpty and goes on to the format check, which sees it
// trimmed.
void ChangeEmailViewController::submit() {
  if (refuseEmpty(0, "IForgetViewController.emailWarning.title")) return;
  if (!isEmailFormat(trim(emailField()->text()))) {
    showAlert(localizedString("IForgetViewController.emailWarning2.title"), "",
              localizedString("cancelButtonTitle.iSee"), {}, kFocusEmailAlert);
    return;
  }
  if (refuseEmpty(1, "AccountChangeViewController.noPassword")) return;
  // The address is trimmed again so that what is sent is what was checked. The password goes
  // exactly as typed, since spaces may belong to it.
  sendChange({{"email", trim(emailField()->text())}, {"password", passwordField()->text()}},
             &DataTransmitter::startChangeEmail);
}

void ChangeEmailViewController::changeDone(const Json& answer) {
  const Json* data = objectForKeyNotNull(answer, "data");
  // The answer's address is shown, not the typed one. DataTransmitter has already turned an answer
  // without an address into a failure.
  const std::string email = data ? stringForKey(*data, "email") : std::string();
  showDone(localizedString("ChangeEmailViewController.done.title"),
           formatText(localizedString("ChangeEmailViewController.done.msg"), {email}));
}

}  // namespace tavemo
