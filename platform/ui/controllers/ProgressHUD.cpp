/*
 * Draws a dark box with a spinner and optional text over a view, and fades the whole overlay in
 * and out. Layout works out the box, which drawing then fills, so text changes ask for a new
 * layout. Showing and hiding share a generation counter: each raises it, and a fade-out finishes
 * the hide only if the number is still its own.
 */
#include "platform/ui/controllers/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/views/Screen.h"

namespace platform::ui {

std::shared_ptr<ProgressHUD> ProgressHUD::over(const std::shared_ptr<View>& view) {
  auto hud = std::make_shared<ProgressHUD>();
  if (view) {
    hud->setFrame(view->bounds());
    view->addSubview(hud);
  }
  return hud;
}

ProgressHUD::ProgressHUD() : View(Screen::bounds()) {
  setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::boldSystemFontOfSize(16));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  addSubview(spinner_);
  addSubview(label_);
  setHidden(true);
}

void ProgressHUD::setLabelText(std::string text) {
  label_->setText(std::move(text));
  setNeedsLayout();
}

void ProgressHUD::show(bool animated) {
  ++generation_;  // a hide still fading out is called off
  showing_ = true;
  if (auto parent = superview()) parent->bringSubviewToFront(this);
  setHidden(false);
  spinner_->startAnimating();
  if (animated) {
    setAlpha(0);
    Animator::shared().begin("ProgressHUD.show");
    Animator::shared().setDuration(kFadeDuration);
    setAlpha(1);
    Animator::shared().commit();
  } else {
    setAlpha(1);
  }
  layoutIfNeeded();
}

void ProgressHUD::hide(bool animated) {
  // A second hide during the fade stops here, so the delegate hears once for each show.
  if (!showing_) return;
  showing_ = false;
  int generation = ++generation_;
  if (!animated) return finishHiding();
  std::weak_ptr<View> weak = weak_from_this();
  Animator::shared().begin("ProgressHUD.hide");
  Animator::shared().setDuration(kFadeDuration);
  Animator::shared().setDidStop([weak, generation] {
    auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
    if (hud && hud->generation_ == generation) hud->finishHiding();
  });
  setAlpha(0);
  Animator::shared().commit();
}

void ProgressHUD::finishHiding() {
  // Leaving the superview may drop the last reference; this one keeps the overlay alive until the
  // delegate has been told.
  auto self = shared_from_this();
  spinner_->stopAnimating();
  setHidden(true);
  if (removeOnHide_) removeFromSuperview();
  if (auto d = delegate_.lock()) d->hudWasHidden(*this);
}

void ProgressHUD::layoutSubviews() {
  Rect b = bounds();
  double labelHeight = label_->text().empty() ? 0 : render::TextMeasurer::lineHeight(label_->font());
  // The text's width plus 30, at most the view's width less 40, and never under 100. In a view 320
  // wide, text of 200 gives 230, text of 400 gives 280, and no text gives 100.
  double width = std::max(100.0, std::min(b.width - 40, label_->sizeThatFits({}).width + 30));
  double height = 100 + (labelHeight > 0 ? labelHeight + 4 : 0);
  box_ = {std::round((b.width - width) / 2), std::round((b.height - height) / 2), width, height};
  Size s = spinner_->frame().size();
  // Centred in the top 100 of the box, and 6 higher when there is text, to leave it room.
  spinner_->setFrame({box_.x + (width - s.width) / 2, box_.y + (100 - s.height) / 2 - (labelHeight > 0 ? 6 : 0),
                      s.width, s.height});
  label_->setFrame({box_.x + 10, box_.y + 80, width - 20, labelHeight});
}

void ProgressHUD::draw(render::Canvas& canvas) const { canvas.fillRoundedRect(box_, 10, Color{0, 0, 0, 0.8}); }

}  // namespace platform::ui
