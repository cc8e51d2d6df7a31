#pragma once
// PLACEHOLDER of the scene shelf until its issue: the lower part of the main screen, with
// the daily board at its head. Until the shelf is built the board strip stands at the top
// of an otherwise empty area; the main screen and the application object already call the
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
  // The daily board at the head of the shelf.
  virtual std::shared_ptr<YijiBoardViewController> yijiBoardController() const { return board_; }

 private:
  std::shared_ptr<YijiBoardViewController> board_;
};

}  // namespace tavemo
