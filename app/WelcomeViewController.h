#pragma once
// PLACEHOLDER of the welcome screen until its issue: the app's name over the tour's colours
// and the login and registration buttons (not connected yet). Laid out under the status bar.

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace tavemo {

class WelcomeViewController : public platform::ui::ViewController {
 public:
  WelcomeViewController();

  void loadView() override;

  const std::shared_ptr<platform::ui::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<platform::ui::Button>& registerButton() const { return registerButton_; }

 private:
  std::shared_ptr<platform::ui::Button> loginButton_;
  std::shared_ptr<platform::ui::Button> registerButton_;
};

}  // namespace tavemo
