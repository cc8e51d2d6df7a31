/*
 * Places a header picture by one of two routes, chosen by system version. Below 5.0 one view is
 * kept and only its image changes; otherwise each call builds a new view after removing the tagged
 * one from the bar.
 */
#include "kit/HeaderBackground.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

HeaderBackground::HeaderBackground() : screenView_(std::make_shared<ImageView>(Image::named("0.png"))) {
  screenView_->setTag(kScreenViewTag);
}

void HeaderBackground::setImage(ViewController& screen, std::shared_ptr<Image> image) {
  if (platform::DeviceInfo::current().systemVersionNumber() < 5.0) {
    screenView_->setImage(std::move(image));
    screenView_->setFrame({0, 0, 320, kHeight});
    // Only the first call inserts the view, so it stays with that call's screen.
    if (!isSetted_) {
      screen.view()->insertSubview(screenView_, 0);
      isSetted_ = true;
    }
    return;
  }
  auto nav = screen.navigationController();
  if (!nav) return;
  auto bar = nav->navigationBar();
  const auto children = bar->subviews();
  for (const auto& child : children)
    if (child->tag() == kBarViewTag && dynamic_cast<ImageView*>(child.get())) child->removeFromSuperview();
  auto picture = std::make_shared<ImageView>(std::move(image));
  // The negative y lifts the picture above the bar's top edge.
  picture->setFrame({0, -Window::kStatusBarHeight, 320, kHeight});
  picture->setTag(kBarViewTag);
  bar->insertSubview(picture, 0);
}

}  // namespace tavemo
