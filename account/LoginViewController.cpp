/*
 * Collects e-mail and password, sends them through startLogin and hands the outcome to the sign-in
 * steps inherited from the base form. submit guards the request and goLogin sends it. When an
 * answer brings a notice or an offer, the sign-in is completed from alertFinished, after the user
 * has closed that alert. The reset link opens a separate form over this one.
 */
#include "account/LoginViewController.h"

#include "account/IForgetViewController.h"
#include "kit/MainGoPathViewController.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

namespace {
// The order is fixed by position: passwordField() is field(1), so the password must stay the
// second row.
const std::vector<AccountFormViewController::FieldSetting> kFields = {
    {"LoginViewController.Email", 80, nullptr, KeyboardType::EmailAddress, ReturnKeyType::Next,
     TextFieldViewMode::WhileEditing, false},
    {"LoginViewController.password.label", 45, "LoginViewController.password.placeholder", KeyboardType::Default,
     ReturnKeyType::Go, TextFieldViewMode::Always, true},
};
}  // namespace

LoginViewController::LoginViewController()
    : AccountFormViewController("LoginViewController",
                                {"LoginViewController.title", "LoginViewController.leftButtonItem",
                                 "LoginViewController.rightButtonItem"},
                                kFields) {}

void LoginViewController::viewDidLoad() {
  AccountFormViewController::viewDidLoad();
  iforgetButton_ = std::make_shared<Button>(ButtonType::Custom, Rect{245, 120, 60, 15});
  iforgetButton_->setImage(platform::render::Image::named("iforget_link.png"));
  iforgetButton_->addTarget(ControlEventTouchUpInside, action(&LoginViewController::iforgetLar));
  view()->addSubview(iforgetButton_);
}

void LoginViewController::submit() {
  resignFields();
  // One blank field is enough to stop here, and both cases share one alert; any other text goes to
  // the server as typed.
  if (emailField()->text().empty() || passwordField()->text().empty()) {
    showAlert(localizedString("LoginViewController.passwdWarning1.title"), "",
              localizedString("cancelButtonTitle.iSee"), {}, kPlainAlert);
    return;
  }
  // Keeps a repeated tap from starting a second login while one is under way.
  if (isDuringExecuting()) return;
  goLogin();
}

void LoginViewController::goLogin() {
  startExchange({{"email", emailField()->text()}, {"password", passwordField()->text()}}, &DataTransmitter::startLogin);
}

void LoginViewController::iforgetLar() {
  presentModalViewController(std::make_shared<MainGoPathViewController>(std::make_shared<IForgetViewController>()),
                             true);
}

void LoginViewController::downloadFinished(const TransmitterMap& map) {
  // The registration form ends in the same signInFinished but passes true and a different button
  // text.
  signInFinished(map, false, "cancelButtonTitle.no");
}

void LoginViewController::downloadFailed(const TransmitterMap& map) { signInFailed(map); }

void LoginViewController::alertFinished(int tag, int buttonIndex) {
  // The button index is not looked at, so any button of these two alerts completes the sign-in.
  if (tag == kNoticeAlert || tag == kOfferAlert) finishSignIn();
  else AccountFormViewController::alertFinished(tag, buttonIndex);
}

}  // namespace tavemo
