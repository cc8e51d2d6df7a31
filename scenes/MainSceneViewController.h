#pragma once
// PLACEHOLDER of the scene shelf until its issue: the lower part of the main screen, with
// the daily board at its head. Until the shelf and the board are built it shows an empty
// area and has no board; the main screen and the application object already call the
// refreshes it will answer.

#include <memory>

#include "board/YijiBoardViewController.h"
#include "platform/ui/ViewController.h"

namespace tavemo {

class MainSceneViewController : public platform::ui::ViewController {
 public:
  MainSceneViewController();

  void loadView() override;

  // Fetches the latest shelf (each time the main screen shows, and on return to the foreground).
  virtual void grabLatestSceneList() {}
  // The daily board at the head of the shelf; none yet.
  virtual std::shared_ptr<YijiBoardViewController> yijiBoardController() const { return nullptr; }
};

}  // namespace tavemo
