#include "app/BaseViewController.h"

#include "platform/ui/Label.h"

namespace tavemo {

using namespace platform::ui;

BaseViewController::BaseViewController() : ViewController("BaseViewController") {}

void BaseViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::rgb(238, 238, 232));
  auto label = Label::withText({0, 160, view()->bounds().width, 40}, "安和记", Font::boldSystemFontOfSize(24),
                               Color::rgb(110, 140, 40), TextAlignment::Center);
  label->setAutoresizingMask(AutoresizingFlexibleWidth);
  view()->addSubview(label);
}

}  // namespace tavemo
