/*
 * Checks a new password against its repetition, sends the registration and then signs in by the
 * same inherited steps as the login form. submit refuses or passes the input on to goRegister, and
 * the answer comes back through downloadFinished or downloadFailed. A notice or offer alert holds
 * back finishSignIn until it is closed. The policy text is shown on the device without any
 * exchange.
 */
#include "account/RegisterViewController.h"

#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"

namespace tavemo {

using namespace platform::ui;
using platform::localizedString;

namespace {
// passwordField() and rePasswordField() read rows 1 and 2, so moving a row here would compare or
// send the wrong text.
const std::vector<AccountFormViewController::FieldSetting> kFields = {
    {"RegistrViewController.Email", 80, nullptr, KeyboardType::EmailAddress, ReturnKeyType::Next,
     TextFieldViewMode::WhileEditing, false},
    {"RegistrViewController.password.label", 45, "RegistrViewController.password.placeholder", KeyboardType::Default,
     ReturnKeyType::Next, TextFieldViewMode::Always, true},
    {"RegistrViewController.rePassword.label", 45, "RegistrViewController.rePassword.placeholder",
     KeyboardType::Default, ReturnKeyType::Go, TextFieldViewMode::Always, true},
};
}  // namespace

RegisterViewController::RegisterViewController()
    : AccountFormViewController("RegisterViewController",
                                {"RegistrViewController.title", "RegistrViewController.leftButtonItem",
                                 "RegistrViewController.rightButtonItem"},
                                kFields) {}

void RegisterViewController::viewDidLoad() {
  AccountFormViewController::viewDidLoad();
  footer_ = std::make_shared<ImageView>(platform::render::Image::named("register_footer.png"));
  footer_->setFrame({20, 155, 260, 35});
  view()->addSubview(footer_);
  // The link covers x 148 to 248 and y 175 to 191, over the lower part of the footer image, which
  // covers y 155 to 190. It is added after the image so that it lies on top.
  tavemoPolicyLink_ = std::make_shared<Button>(ButtonType::Custom, Rect{148, 175, 100, 16});
  tavemoPolicyLink_->setBackgroundImage(platform::render::Image::named("register_footer_link.png"));
  tavemoPolicyLink_->addTarget(ControlEventTouchUpInside, action(&RegisterViewController::showPolicy));
  view()->addSubview(tavemoPolicyLink_);
}

void RegisterViewController::viewWillAppear(bool animated) {
  AccountFormViewController::viewWillAppear(animated);
  // Set at each appearance, and skipped when the form is not inside a navigation controller.
  if (auto nav = navigationController()) nav->navigationBar()->setTintColor(barTint());
}

void RegisterViewController::submit() {
  // Comes ahead of resignFields, so a refused password returns before this method gives up the
  // fields' focus.
  if (refuseNewPassword(passwordField()->text(), rePasswordField()->text())) return;
  resignFields();
  // A second registration of the same account would fail and take the first one's login away.
  if (isDuringExecuting()) return;
  goRegister();
}

void RegisterViewController::goRegister() {
  // Only the first password is sent; the repetition serves the check in submit alone.
  startExchange({{"email", emailField()->text()}, {"password", passwordField()->text()}},
                &DataTransmitter::startRegister);
}

void RegisterViewController::showPolicy() {
  // With kPlainAlert, closing the agreement goes to the base class and cannot trigger
  // finishSignIn.
  showAlert(localizedString("RegistrViewController.xieyi.title"), localizedString("RegistrViewController.xieyi.msg"),
            localizedString("RegistrViewController.xieyi.cancelButtonTitle"), {}, kPlainAlert);
}

void RegisterViewController::downloadFinished(const TransmitterMap& map) {
  signInFinished(map, true, "otherButtonTitles.cancel");
}

void RegisterViewController::downloadFailed(const TransmitterMap& map) { signInFailed(map); }

void RegisterViewController::alertFinished(int tag, int buttonIndex) {
  if (tag == kNoticeAlert || tag == kOfferAlert) finishSignIn();
  else AccountFormViewController::alertFinished(tag, buttonIndex);
}

}  // namespace tavemo
