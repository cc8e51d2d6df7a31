/*
 * Ties each account screen to the name it can be asked for by. Registration builds no screen; it
 * only stores a factory, which runs on a request.
 */
#include "account/AccountScreens.h"

#include "account/ChangeEmailViewController.h"
#include "account/ChangePasswordViewController.h"
#include "account/DeleteAccountViewController.h"
#include "account/IForgetViewController.h"
#include "account/LoginViewController.h"
#include "account/RegisterViewController.h"
#include "account/SignOutEverywhereViewController.h"
#include "kit/MainGoPathViewController.h"

namespace tavemo {

using namespace platform::ui;

namespace {
// The screen type is a template argument, so the factory needs no captures and Screen must have a
// default constructor. Each request makes a new screen in a new navigation controller, so typed
// text and running marks do not carry over from an earlier showing.
template <class Screen>
void addModal(ScreenRegistry& registry, const char* name) {
  registry.add(name, ScreenPresentation::Present, [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
    return std::make_shared<MainGoPathViewController>(std::make_shared<Screen>());
  });
}
}  // namespace

void registerAccountScreens(ScreenRegistry& registry) {
  addModal<LoginViewController>(registry, "login");
  addModal<RegisterViewController>(registry, "register");
  addModal<IForgetViewController>(registry, "iforget");
  addModal<ChangePasswordViewController>(registry, "changePassword");
  addModal<ChangeEmailViewController>(registry, "changeEmail");
  addModal<SignOutEverywhereViewController>(registry, "signOutEverywhere");
  addModal<DeleteAccountViewController>(registry, "deleteAccount");
}

}  // namespace tavemo
