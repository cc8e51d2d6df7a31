#pragma once
// The server's refusals as the app meets them. One alert shows a refusal of work done in the
// background (an upload), with the server's own text. And one path handles the refusal of a
// request signed as the account because its access secret no longer stands for it (a new
// password or a sign-out everywhere on another device, or the account deleted): the device
// is signed out as a sign-out would do it, and the server's text is shown.

#include <functional>
#include <string>

#include "common/Json.h"

namespace tavemo {

class ServerRefusal {
 public:
  // Shows an alert with a title and one button; called on the main run loop.
  using AlertPresenter = std::function<void(const std::string& title, const std::string& button)>;
  // The application installs the alert (for the current environment).
  static void setAlertPresenter(AlertPresenter presenter);
  // The text in that alert, with the "知道了" button, on the main run loop.
  static void showAlert(const std::string& title);

  // A failure packet that says the request's account is not signed in ("用户验证失败，请重新登录",
  // "请先登录").
  static bool refusesSignIn(const Json& packet);
  // For such a refusal of a request made for `uid` and signed with `usecret` ("" for none),
  // while `uid` is signed in here and still holds that secret: the stored login is removed at
  // once, and on the main run loop the server's text is shown and the welcome screen comes
  // ("flipToLoginViewController"). A later refusal of the same login does nothing more, nor
  // does one of a secret this device has since replaced. Answers refusesSignIn(packet).
  static bool signOutIfRefused(const Json& packet, const std::string& uid, const std::string& usecret);
};

}  // namespace tavemo
