#pragma once
// The picture behind a screen's navigation bar, shared by the scene screens and the food and
// recipe screens. Older systems draw bars over the screen, so the picture goes into the
// screen's own view (once); newer ones keep the bar apart, so it goes into the bar itself,
// reaching up under the status bar, and replaces whatever picture an earlier screen left there.

#include <memory>

#include "platform/render/Image.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

class HeaderBackground {
 public:
  // The screen's own picture view (older systems).
  static constexpr int kScreenViewTag = 1098;
  // The picture view in the navigation bar (newer systems).
  static constexpr int kBarViewTag = 990;
  static constexpr double kHeight = 64;

  HeaderBackground();

  // Shows `image` behind `screen`'s bar. On a newer system a screen outside a navigation
  // controller has no bar, and nothing changes.
  void setImage(platform::ui::ViewController& screen, std::shared_ptr<platform::render::Image> image);

  const std::shared_ptr<platform::ui::ImageView>& screenView() const { return screenView_; }
  bool isSetted() const { return isSetted_; }

 private:
  std::shared_ptr<platform::ui::ImageView> screenView_;
  bool isSetted_ = false;
};

}  // namespace tavemo
