#include "app/WelcomeViewController.h"

#include "platform/ui/Label.h"

namespace tavemo {

using namespace platform::ui;

namespace {
std::shared_ptr<Label> makeLabel(const Rect& frame, const std::string& text, double size, bool bold, const Color& color) {
  return Label::withText(frame, text, bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size), color,
                         TextAlignment::Center);
}

std::shared_ptr<Button> makeButton(const Rect& frame, const std::string& title, const Color& fill) {
  auto button = std::make_shared<Button>(ButtonType::Custom, frame);
  button->setTitle(title);
  button->setTitleFont(Font::boldSystemFontOfSize(18));
  button->setBackgroundColor(fill);
  button->setTitleColor(Color::white());
  button->setTitleColor(Color::rgb(230, 240, 210), ControlStateHighlighted);
  return button;
}
}  // namespace

WelcomeViewController::WelcomeViewController() : ViewController("WelcomeViewController") {
  setWantsFullScreenLayout(true);
}

void WelcomeViewController::loadView() {
  auto view = std::make_shared<View>(frameFromContainer());
  const double width = view->bounds().width;
  view->setBackgroundColor(Color::rgb(244, 241, 230));
  // The tour's pages are 385 points high; the buttons sit below them.
  auto band = std::make_shared<View>(Rect{0, 0, width, 385});
  band->setBackgroundColor(Color::rgb(137, 173, 50));
  view->addSubview(band);
  band->addSubview(makeLabel({0, 130, width, 50}, "安和记", 40, true, Color::white()));
  band->addSubview(makeLabel({0, 190, width, 30}, "九种体质，一份属于你的生活指南", 16, false, Color::white()));
  const double buttonWidth = (width - 60) / 2;
  loginButton_ = makeButton({20, 410, buttonWidth, 44}, "登录", Color::rgb(110, 140, 40));
  registerButton_ = makeButton({40 + buttonWidth, 410, buttonWidth, 44}, "注册", Color::rgb(196, 128, 58));
  view->addSubview(loginButton_);
  view->addSubview(registerButton_);
  setView(view);
}

}  // namespace tavemo
