#pragma once
// One cover on a shelf row: the cover picture, a placeholder under it until the picture
// arrives, the badge over its top right corner, the button that takes the tap (titled with
// the scene's title until the cover shows) and the download's progress bar.

#include <memory>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ProgressView.h"
#include "platform/ui/views/View.h"

namespace tavemo {

class SingleSceneIconView : public platform::ui::View {
 public:
  // Badge size, and how far it reaches left of the cover's right edge.
  static constexpr double kBadgeSide = 35;
  static constexpr double kBadgeInset = 25;
  // The cover picture and button sit this far right of the view's origin.
  static constexpr double kCoverLeft = 10;
  static constexpr double kProgressHeight = 9;
  static constexpr double kProgressMaxWidth = 100;
  static constexpr double kProgressBottomInset = 25;

  static std::shared_ptr<SingleSceneIconView> create();

  // Places the parts for a cover of this size (the view itself sits at `origin`).
  void layoutForCover(platform::geometry::Point origin, platform::geometry::Size cover);
  // The badge over the cover's corner, or no badge for null.
  void showBadge(const char* picture);

  const char* className() const override { return "SingleSceneIconView"; }

  std::shared_ptr<platform::ui::ImageView> mainImgView;
  std::shared_ptr<platform::ui::ImageView> firstLayerImgView;
  std::shared_ptr<platform::ui::ImageView> secondLayerImgView;
  std::shared_ptr<platform::ui::Button> sceneButton;
  std::shared_ptr<platform::ui::ProgressView> downloadProgressView;
};

}  // namespace tavemo
