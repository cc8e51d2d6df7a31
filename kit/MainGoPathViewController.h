#pragma once
// The navigation controller of the main screen and of every modal account screen: an empty
// title, the app's green tint and the "header.png" bar background.

#include <memory>

#include "platform/ui/controllers/NavigationController.h"

namespace tavemo {

class MainGoPathViewController : public platform::ui::NavigationController {
 public:
  explicit MainGoPathViewController(std::shared_ptr<platform::ui::ViewController> root);

  void loadView() override;

  static platform::ui::Color tint() { return platform::ui::Color::rgb(137, 173, 50); }
};

}  // namespace tavemo
