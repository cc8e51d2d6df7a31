#pragma once
// PLACEHOLDER of the main screen until its issue: a plain page under the navigation bar.
// The scene list it will embed does not exist yet, so it has none.

#include <memory>

#include "platform/ui/ViewController.h"

namespace tavemo {

class BaseViewController : public platform::ui::ViewController {
 public:
  BaseViewController();

  void viewDidLoad() override;

  // The embedded scene list screen; none until the scene list is built.
  std::shared_ptr<platform::ui::ViewController> mainSceneViewController() const { return nullptr; }
};

}  // namespace tavemo
