#include "scenes/MainSceneViewController.h"

#include "platform/ui/Label.h"

namespace tavemo {

using namespace platform::ui;

MainSceneViewController::MainSceneViewController() : ViewController("MainSceneViewController") {}

void MainSceneViewController::loadView() {
  // An empty, clear area over the navigation's repeated background: nothing is shown
  // that the shelf and the board do not provide.
  auto view = std::make_shared<View>(frameFromContainer());
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(view);
  board_ = std::make_shared<YijiBoardViewController>();
  addChildViewController(board_);
  view->addSubview(board_->view());
  auto note = Label::withText({0, YijiBoardViewController::kHeight + 60, view->bounds().width, 24}, "每日宜忌和生活指南即将在这里与你见面",
                              Font::systemFontOfSize(14), Color::rgb(150, 152, 140), TextAlignment::Center);
  note->setAutoresizingMask(AutoresizingFlexibleWidth);
  view->addSubview(note);
}

}  // namespace tavemo
