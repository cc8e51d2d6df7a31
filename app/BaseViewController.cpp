#include "app/BaseViewController.h"

#include "platform/ui/Label.h"

namespace tavemo {

using namespace platform::ui;

BaseViewController::BaseViewController() : ViewController("BaseViewController") {}

void BaseViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::rgb(238, 238, 232));
  auto label = std::make_shared<Label>(Rect{0, 160, 320, 40});
  label->setText("安和记");
  label->setFont(Font::boldSystemFontOfSize(24));
  label->setTextColor(Color::rgb(110, 140, 40));
  label->setTextAlignment(TextAlignment::Center);
  label->setAutoresizingMask(AutoresizingFlexibleWidth);
  view()->addSubview(label);
}

}  // namespace tavemo
