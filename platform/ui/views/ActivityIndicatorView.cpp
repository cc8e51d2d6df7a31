#include "platform/ui/views/ActivityIndicatorView.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/render/Canvas.h"

namespace platform::ui {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
  setUserInteractionEnabled(false);
  Size s = sizeThatFits({});
  setFrame({0, 0, s.width, s.height});
  setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
  style_ = style;
  setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  setHidden(hides && !animating_);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
  return style_ == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  double radius = std::min(b.width, b.height) / 2;
  Point c{b.x + b.width / 2, b.y + b.height / 2};
  Color base = style_ == ActivityIndicatorViewStyle::Gray ? Color::rgb(100, 100, 100) : Color::white();
  // The bright spoke goes round once a second while animating.
  double seconds = std::chrono::duration<double>(Clock::currentTime().time_since_epoch()).count();
  int lead = animating_ ? static_cast<int>(std::fmod(seconds, 1.0) * kSpokes) : 0;
  double width = std::max(1.5, radius / 4.5);
  if (animating_) noteDisplayChange();  // keeps the window repainting while it spins
  for (int i = 0; i < kSpokes; ++i) {
    double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
    int age = (lead - i + kSpokes) % kSpokes;
    Color color = base;
    color.a = 1.0 - 0.75 * age / kSpokes;
    Point from{c.x + std::cos(angle) * radius * 0.45, c.y + std::sin(angle) * radius * 0.45};
    Point to{c.x + std::cos(angle) * (radius - width / 2), c.y + std::sin(angle) * (radius - width / 2)};
    canvas.drawLine(from, to, color, width);
  }
}

}  // namespace platform::ui
