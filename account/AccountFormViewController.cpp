/*
 * Builds a form from its FieldSettings and runs its exchanges with the server. viewDidLoad makes
 * the fields and cells, the right bar button or the last return key calls submit, and
 * startExchange puts up the overlay and starts a transmitter that reports back to this screen. The
 * answer handlers must call exchangeEnded, since the running mark stays set until then. Alerts
 * come back through one delegate method, and their tag decides what follows. The fields exist only
 * once the view is loaded, so emailField() and field() must not be used earlier.
 */
#include "account/AccountFormViewController.h"

#include "account/User.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

AccountFormViewController::AccountFormViewController(std::string nibName, Texts texts, std::vector<FieldSetting> fields)
    : TableScreen(TableViewStyle::Grouped, std::move(nibName)), texts_(texts), fieldSettings_(std::move(fields)) {
  setTitle(localizedString(texts_.title));
}

AccountFormViewController::~AccountFormViewController() {
  // transmitter() hands out shared ownership, so the transmitter can outlive this screen; without
  // a delegate its report ends quietly.
  if (transmitter_) transmitter_->setDelegate({});
}

void AccountFormViewController::viewDidLoad() {
  auto table = tableView();
  table->setBackgroundColor(backgroundColor());
  table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  table->setRowHeight(kRowHeight);
  view()->setBackgroundColor(backgroundColor());

  auto item = navigationItem();
  // Both button handlers hold the screen weakly. The items belong to the screen's navigation item,
  // so a strong reference would keep screen and button alive through each other.
  item->setLeftBarButtonItem(BarButtonItem::withTitle(localizedString(texts_.leftButton), BarButtonItemStyle::Bordered,
                                                      [weak = weakSelf<AccountFormViewController>()](BarButtonItem&) {
                                                        if (auto self = weak.lock()) self->back();
                                                      }));
  item->setRightBarButtonItem(BarButtonItem::withTitle(localizedString(texts_.rightButton), BarButtonItemStyle::Done,
                                                       [weak = weakSelf<AccountFormViewController>()](BarButtonItem&) {
                                                         if (auto self = weak.lock()) self->submit();
                                                       }));

  // The field and the cell of a setting are pushed in the same pass, so one index names the
  // setting, its field and its cell. Subclasses rely on it when they call field(row). At least one
  // setting is needed, because emailField() takes the front of the list.
  for (const auto& setting : fieldSettings_) {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(rowLabel(localizedString(setting.labelKey), setting.labelWidth));
    // A label starts at 22, so one that is 80 wide ends at 102, three points before the field. A
    // labelWidth above 83 would run under the field.
    auto field = std::make_shared<TextField>(Rect{105, 0, 200, kRowHeight});
    field->setFont(Font::systemFontOfSize(17));
    field->setTextColor(fieldTextColor());
    field->setBackgroundColor(Color::clear());
    field->setAutocapitalizationType(TextAutocapitalizationType::None);
    field->setAutocorrectionType(TextAutocorrectionType::No);
    field->setKeyboardType(setting.keyboard);
    field->setReturnKeyType(setting.returnKey);
    field->setClearButtonMode(setting.clearButton);
    field->setSecureTextEntry(setting.secure);
    if (setting.placeholderKey) field->setPlaceholder(localizedString(setting.placeholderKey));
    field->setDelegate(weakSelf<AccountFormViewController>());
    cell->contentView()->addSubview(field);
    fields_.push_back(field);
    cells_.push_back(cell);
  }
}

std::shared_ptr<Label> AccountFormViewController::rowLabel(const std::string& text, double width) {
  auto label = Label::withText({22, 0, width, kRowHeight}, text, Font::boldSystemFontOfSize(17), Color::black());
  label->setBackgroundColor(Color::clear());
  return label;
}

void AccountFormViewController::viewDidAppear(bool animated) {
  TableScreen::viewDidAppear(animated);
  // The rows join the window when the table lays them out.
  tableView()->layoutIfNeeded();
  // Comes after the layout above, because a field can take the focus only once it is in the
  // window.
  emailField()->becomeFirstResponder();
}

void AccountFormViewController::back() { dismissModalViewControllerAnimated(true); }

int AccountFormViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(cells_.size()); }

std::shared_ptr<TableViewCell> AccountFormViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  return cells_.at(indexPath.row);
}

// Finds the field by identity, not by its text. With three fields, return in the first moves the
// focus to the second, and return in the third calls submit.
bool AccountFormViewController::textFieldShouldReturn(TextField& field) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].get() != &field) continue;
    if (i + 1 < fields_.size()) fields_[i + 1]->becomeFirstResponder();
    else submit();
    break;
  }
  return true;
}

void AccountFormViewController::resignFields() {
  for (const auto& f : fields_) f->resignFirstResponder();
}

void AccountFormViewController::startExchange(const std::map<std::string, std::string>& input,
                                              void (DataTransmitter::*start)()) {
  // This method does not look at the mark itself. A caller that must not start twice asks
  // isDuringExecuting() first, as sendChange does.
  running_ = true;
  // A screen without a navigation controller carries the overlay on its own view.
  auto host = navigationController() ? std::static_pointer_cast<ViewController>(navigationController())
                                     : shared_from_this();
  hud_ = ProgressHUD::over(host->view());
  hud_->setDelegate(weakSelf<AccountFormViewController>());
  hud_->show(true);
  // Without this, a late answer to the previous exchange would hide the new overlay and clear the
  // running mark while the new exchange is still waiting.
  if (transmitter_) transmitter_->setDelegate({});
  transmitter_ = std::make_shared<DataTransmitter>(input);
  transmitter_->setDelegate(weakSelf<AccountFormViewController>());
  ((*transmitter_).*start)();
}

void AccountFormViewController::exchangeEnded() {
  // hud_ is not dropped here; hudWasHidden removes the view and releases it once the hiding is
  // over.
  if (hud_) hud_->hide(true);
  running_ = false;
}

void AccountFormViewController::hudWasHidden(ProgressHUD& hud) {
  hud.removeFromSuperview();
  // A new exchange may have put its own overlay in hud_ while the old one was still hiding. Only
  // the overlay that reports itself hidden is released.
  if (hud_.get() == &hud) hud_.reset();
}

std::shared_ptr<AlertView> AccountFormViewController::showAlert(const std::string& title, const std::string& message,
                                                                const std::string& button,
                                                                std::vector<std::string> others, int tag) {
  auto alert = std::make_shared<AlertView>(title, message, weakSelf<AccountFormViewController>(), button,
                                           std::move(others));
  alert->setTag(tag);
  alert->show();
  return alert;
}

void AccountFormViewController::showFailure(const TransmitterMap& map) {
  // There is no map after a transport failure, and a failure made on this device carries only
  // "errors", so both end with the network error text.
  std::string title = map ? stringForKey(*map, "status_msg") : "";
  if (title.empty()) title = localizedString("networkError");
  showAlert(title, "", localizedString("cancelButtonTitle.iSee"), {}, kPlainAlert);
  emailField()->becomeFirstResponder();
}

// On false the caller has to go on by itself, as no alert is up. Types other than "1" and "2", and
// a missing type, count as no message.
bool AccountFormViewController::showServerMessage(const Json& answer, const char* noButtonKey) {
  std::string type = stringForKey(answer, "msg_type");
  std::string msg = stringForKey(answer, "msg");
  if (type == "1") {
    showAlert(msg, "", localizedString("cancelButtonTitle.iSee"), {}, kNoticeAlert);
    return true;
  }
  if (type == "2") {
    // Kept in a member because the link is opened later, when the alert is answered.
    msgLink_ = stringForKey(answer, "msg_link");
    showAlert(msg, "", localizedString("cancelButtonTitle.yes"), {localizedString(noButtonKey)}, kOfferAlert);
    return true;
  }
  return false;
}

void AccountFormViewController::alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
  int tag = alertView.tag();
  // Index 0 is the yes button of an offer. The link is opened before alertFinished, so it opens
  // whatever a subclass does with the tag.
  if (tag == kOfferAlert && buttonIndex == 0 && !msgLink_.empty()) Application::shared().openURL(msgLink_);
  alertFinished(tag, buttonIndex);
}

void AccountFormViewController::alertFinished(int tag, int) {
  if (tag == kFocusEmailAlert) emailField()->becomeFirstResponder();
}

// The length is judged first, so two empty fields are refused as too short although they match.
// Five characters are refused and six pass; a letter that takes three bytes in UTF-8 counts once.
bool AccountFormViewController::refuseNewPassword(const std::string& password, const std::string& repeated) {
  // Characters, not bytes: a password may hold any text.
  if (platform::codePointCount(password) <= kShortestRefusedPassword) {
    showAlert(localizedString("RegistrViewController.passwdWarning1.title"),
              localizedString("RegistrViewController.passwdWarning1.msg"), localizedString("cancelButtonTitle.iSee"),
              {}, kPlainAlert);
    return true;
  }
  if (repeated != password) {
    showAlert(localizedString("RegistrViewController.passwdWarning2.title"),
              localizedString("RegistrViewController.passwdWarning2.msg"), localizedString("cancelButtonTitle.iSee"),
              {}, kPlainAlert);
    return true;
  }
  return false;
}

void AccountFormViewController::signInFinished(const TransmitterMap& answer, bool registering,
                                               const char* noButtonKey) {
  exchangeEnded();
  if (!answer) return;
  // Each step allows for a missing or null entry in the one before, so any gap in data, user or
  // uid ends as an empty uid.
  const Json* data = objectForKeyNotNull(*answer, "data");
  const Json* user = data ? objectForKeyNotNull(*data, "user") : nullptr;
  std::string uid = user ? stringForKey(*user, "uid") : "";
  if (uid.empty()) {
    // An answer that names no account cannot sign anyone in.
    signInFailed(answer);
    return;
  }
  // Must come before the shared user is touched: the lines below read the id back through
  // currentLogInID() and reload that account's data.
  User::setCurrentUserID(uid, registering, stringForKey(*user, "branch_uname"));
  auto shared = User::getInstance();
  shared->setUid(User::currentLogInID());
  if (registering) shared->reloadBasicUserData();
  else shared->reloadAllUserData();
  // When a message is up, the screen stays and finishSignIn is not called here, so that the user
  // can read and answer it.
  if (!showServerMessage(*answer, noButtonKey)) finishSignIn();
}

void AccountFormViewController::signInFailed(const TransmitterMap& map) {
  exchangeEnded();
  // A failed attempt leaves no stored login behind, including one that was there before it.
  User::removeCurrentLogInID();
  showFailure(map);
}

void AccountFormViewController::finishSignIn() {
  dismissModalViewControllerAnimated(true);
  platform::NotificationCenter::defaultCenter().post("flipToMainViewController");
}

}  // namespace tavemo
