/*
 * Draws a rounded track and, over it, a fill whose width follows the clamped progress; touches are
 * turned off.
 */
#include "platform/ui/views/ProgressView.h"

#include <algorithm>

#include "platform/render/Canvas.h"

namespace platform::ui {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect{0, 0, 150, 9}), style_(style) {
  setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress) {
  progress_ = std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

void ProgressView::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  double r = b.height / 2;
  bool bar = style_ == ProgressViewStyle::Bar;
  canvas.fillRoundedRect(b, r, bar ? Color::rgb(60, 60, 60) : Color::white());
  canvas.strokeRoundedRect(b, r, Color::rgb(120, 120, 120), 1);
  if (progress_ > 0) {
    // Never narrower than the height, so the rounded ends fit: at 150 by 9, progress 0.02 gives 9
    // instead of 3, and 0.5 gives 75.
    Rect filled{b.x, b.y, std::max(b.height, b.width * progress_), b.height};
    canvas.fillRoundedRect(filled, r, bar ? Color::rgb(200, 200, 200) : Color::rgb(36, 112, 216));
  }
}

}  // namespace platform::ui
