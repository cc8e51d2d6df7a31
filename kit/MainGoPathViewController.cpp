/*
 * Empties the title at construction, but styles the bar in loadView, after the base class has done
 * its own loading.
 */
#include "kit/MainGoPathViewController.h"

#include "platform/render/Image.h"

namespace tavemo {

MainGoPathViewController::MainGoPathViewController(std::shared_ptr<platform::ui::ViewController> root)
    : NavigationController(std::move(root)) {
  setTitle("");
}

void MainGoPathViewController::loadView() {
  NavigationController::loadView();
  navigationBar()->setTintColor(tint());
  navigationBar()->setBackgroundImage(platform::render::Image::named("header.png"));
}

}  // namespace tavemo
