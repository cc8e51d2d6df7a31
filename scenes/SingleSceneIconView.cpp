/*
 * Builds and lays out one cover tile from five stacked parts. The parts exist only after create,
 * so layoutForCover and showBadge need a view made by it. layoutForCover also resets the tile for
 * another cover by dropping the old picture, enabling the button and hiding the progress bar, but
 * it leaves the badge's visibility to showBadge.
 */
#include "scenes/SingleSceneIconView.h"

#include <algorithm>

#include "platform/render/Image.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {

// The 10-point caps keep the corners unstretched at any cover size; a picture that cannot be
// loaded gives null.
std::shared_ptr<Image> stretched(const char* name) {
  auto image = Image::named(name);
  return image ? image->stretchableImageWithLeftCapWidth(10, 10) : nullptr;
}

}  // namespace

std::shared_ptr<SingleSceneIconView> SingleSceneIconView::create() {
  auto view = std::make_shared<SingleSceneIconView>();
  view->firstLayerImgView = std::make_shared<ImageView>(Image::named("sceneCoverPlaceholder.png"));
  view->mainImgView = std::make_shared<ImageView>();
  view->secondLayerImgView = std::make_shared<ImageView>();
  view->secondLayerImgView->setHidden(true);
  view->sceneButton = std::make_shared<Button>(ButtonType::Custom);
  view->sceneButton->setTitleFont(platform::render::Font::boldSystemFontOfSize(13));
  view->sceneButton->setTitleColor(Color::rgb(90, 96, 80));
  view->sceneButton->setTitleLineBreakMode(platform::render::LineBreakMode::TruncateTail);
  view->downloadProgressView = std::make_shared<ProgressView>(ProgressViewStyle::Bar);
  view->downloadProgressView->setHidden(true);
  // The placeholder lies under the cover; the button over both takes the taps; badge and
  // progress stay above it and let taps through.
  view->secondLayerImgView->setUserInteractionEnabled(false);
  view->downloadProgressView->setUserInteractionEnabled(false);
  // Subviews added later lie higher, so the order of this list is the stacking order.
  for (const auto& part : std::initializer_list<std::shared_ptr<View>>{
           view->firstLayerImgView, view->mainImgView, view->sceneButton, view->secondLayerImgView,
           view->downloadProgressView})
    view->addSubview(part);
  return view;
}

void SingleSceneIconView::layoutForCover(Point origin, Size cover) {
  setFrame({origin.x, origin.y, cover.width, cover.height});
  const Rect coverFrame{kCoverLeft, 0, cover.width, cover.height};
  firstLayerImgView->setFrame(coverFrame);
  mainImgView->setFrame(coverFrame);
  mainImgView->setImage(nullptr);
  mainImgView->setBackgroundColor(Color::white());
  sceneButton->setFrame(coverFrame);
  sceneButton->setEnabled(true);
  sceneButton->setBackgroundImage(stretched("sceneButton.png"), ControlStateNormal);
  sceneButton->setBackgroundImage(stretched("sceneButtonActive.png"), ControlStateHighlighted);
  // The bar takes 6/13 of the cover's width up to 100, centred on the cover: width 130 gives 60 at
  // x 45, while width 260 would give 120 and is cut to 100 at x 90.
  const double progress = std::min(cover.width * 6 / 13, kProgressMaxWidth);
  downloadProgressView->setFrame(
      {(cover.width - progress) / 2 + kCoverLeft, cover.height - kProgressBottomInset, progress, kProgressHeight});
  downloadProgressView->setHidden(true);
  // For a cover 130 wide the badge spans x 105 to 140, ending at the cover's right edge.
  secondLayerImgView->setFrame({cover.width - kBadgeInset, 0, kBadgeSide, kBadgeSide});
}

void SingleSceneIconView::showBadge(const char* picture) {
  if (!picture) {
    secondLayerImgView->setHidden(true);
    return;
  }
  secondLayerImgView->setImage(Image::named(picture));
  secondLayerImgView->setHidden(false);
}

}  // namespace tavemo
