/*
 * Gives a scene screen its bar buttons and title, and carries out what the buttons do. The buttons
 * are rebuilt on each viewWillAppear from the screen's place in the navigation stack, and their
 * taps lead to back() or close(). back() pops one screen, while close() dismisses through the
 * navigation controller when there is one.
 */
#include "kit/SceneViewController.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

SceneViewController::SceneViewController(std::string nibName) : ViewController(std::move(nibName)) {}

// Installing here and not once at load lets the choice of back button follow the current stack,
// and replaces buttons that close() has hidden.
void SceneViewController::viewWillAppear(bool) { installBarButtons(); }

namespace {

std::shared_ptr<Button> barButton(double x, const std::string& picture, int tag, std::function<void(Control&)> action) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{x, 0, 55, 44});
  button->setImage(Image::named(picture + ".png"));
  button->setImage(Image::named(picture + "_active.png"), ControlStateHighlighted);
  button->setTag(tag);
  button->setMultipleTouchEnabled(false);
  button->setExclusiveTouch(true);
  button->addTarget(ControlEventTouchUpInside, std::move(action));
  return button;
}

}  // namespace

void SceneViewController::installBarButtons() {
  auto nav = navigationController();
  auto item = navigationItem();
  // A screen without a navigation controller, or at the bottom of the stack, has nothing to go
  // back to. With the stack {A, B}, A gets no back button and B does.
  bool first = !nav || nav->viewControllers().empty() || nav->viewControllers().front().get() == this;
  if (first) {
    item->setLeftBarButtonItems({});
    item->setHidesBackButton(true);
  } else {
    item->setHidesBackButton(true);
    item->setLeftBarButtonItem(
        BarButtonItem::withCustomView(barButton(0, "back", kBackButtonTag, action(&SceneViewController::back))));
  }
  item->setRightBarButtonItem(
      BarButtonItem::withCustomView(barButton(264, "close", kCloseButtonTag, action(&SceneViewController::close))));
}

void SceneViewController::setTitle(std::string title) {
  ViewController::setTitle(title);
  // The label is made on the first call and reused, so later titles change only its text and size.
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setFont(Font::boldSystemFontOfSize(20));
    titleLabel_->setTextColor(Color::rgb(64, 64, 64));
    titleLabel_->setShadowColor(Color::white());
    // Half a point on a double-density display is one pixel, the same as a whole point elsewhere,
    // so the shadow stays one pixel wide.
    double offset = platform::DeviceInfo::current().isDoubleDensity() ? 0.5 : 1;
    titleLabel_->setShadowOffset({offset, offset});
    navigationItem()->setTitleView(titleLabel_);
  }
  titleLabel_->setText(title);
  // Has to follow setText, since the fitted size depends on the text.
  titleLabel_->sizeToFit();
}

void SceneViewController::setHeaderBackgroundBgByImage(std::shared_ptr<Image> image) {
  headerBackground_.setImage(*this, std::move(image));
}

void SceneViewController::close() {
  // Compares both tags with both sides, so a button is found whichever side holds it. The first
  // screen has no left item, hence the null check.
  for (int tag : {kBackButtonTag, kCloseButtonTag}) {
    for (const auto& item : {navigationItem()->leftBarButtonItem(), navigationItem()->rightBarButtonItem()})
      if (item && item->customView() && item->customView()->tag() == tag) item->customView()->setHidden(true);
  }
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackOpaque, true);
  auto nav = navigationController();
  if (nav) {
    nav->dismissModalViewControllerAnimated(true);
  } else {
    dismissModalViewControllerAnimated(true);
  }
}

void SceneViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace tavemo
