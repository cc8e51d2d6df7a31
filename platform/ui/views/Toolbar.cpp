/*
 * Places bar items in a row and paints a shaded bar behind them. Setters store a value and request
 * layout or display; layoutSubviews takes the views from the items, measures them, then places
 * them from left to right. placed_ remembers what the last pass added so that the next can take it
 * off again.
 */
#include "platform/ui/views/Toolbar.h"

#include <cmath>

#include <cairo.h>

#include "platform/render/Canvas.h"
#include "platform/ui/controls/BarItemButton.h"
#include "platform/ui/views/Screen.h"

namespace platform::ui {

namespace {
constexpr double kMargin = 6;
constexpr double kGap = 10;
const Color kDefaultTint = Color::rgb(109, 132, 162);
const Color kBlackTint = Color::rgb(28, 28, 28);
}  // namespace

Toolbar::Toolbar() : Toolbar(Rect{0, 0, Screen::kWidth, kHeight}) {}
Toolbar::Toolbar(const Rect& frame) : View(frame) { setAutoresizingMask(AutoresizingFlexibleWidth); }

// Needs layout and not just a repaint, because layoutSubviews is what hands the style and tint to
// the buttons.
void Toolbar::setBarStyle(BarStyle style) {
  barStyle_ = style;
  setNeedsLayout();
}

void Toolbar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsDisplay();
}

void Toolbar::setTintColor(std::optional<Color> tint) {
  tint_ = tint;
  setNeedsLayout();
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
  items_ = std::move(items);
  setNeedsLayout();
}

void Toolbar::layoutSubviews() {
  // A view that has meanwhile moved to another parent is left there.
  for (auto& v : placed_)
    if (v->superview().get() == this) v->removeFromSuperview();
  placed_.clear();
  double w = frame().width, h = frame().height;
  // First the fixed widths, then the flexible spaces share the rest.
  std::vector<std::shared_ptr<View>> views(items_.size());
  double used = 0;
  int flexible = 0;
  int shown = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->isFlexibleSpace()) {
      ++flexible;
      continue;
    }
    if (item->isSpace()) {
      used += item->width();
      continue;
    }
    views[i] = item->view(BarKind::Toolbar);
    if (!views[i]) continue;
    // Set before the width is read below, so any size the look brings is counted.
    if (auto* b = dynamic_cast<BarItemButton*>(views[i].get())) b->setBarLook(BarKind::Toolbar, barStyle_, tint_);
    used += views[i]->frame().width;
    ++shown;
  }
  // Gaps lie between visible views only. Three views of 40 and two flexible spaces in 320 use 120
  // + 20 + 12 = 152, so each space gets 84. When the items are too wide the share is 0 and they
  // run past the right edge.
  used += kGap * std::max(0, shown - 1) + 2 * kMargin;
  double share = flexible ? std::max(0.0, (w - used) / flexible) : 0;
  double x = kMargin;
  bool first = true;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    if (item->isFlexibleSpace()) {
      x += share;
      continue;
    }
    if (item->isSpace()) {
      x += item->width();
      continue;
    }
    if (!views[i]) continue;
    if (!first) x += kGap;
    first = false;
    Size s = views[i]->frame().size();
    // Only the frame is rounded; x keeps its fraction so errors do not add up along the bar.
    views[i]->setFrame({std::round(x), std::round((h - s.height) / 2), s.width, s.height});
    addSubview(views[i]);
    placed_.push_back(views[i]);
    x += s.width;
  }
}

void Toolbar::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  Color base = tint_ ? *tint_ : (barStyle_ == BarStyle::Default ? kDefaultTint : kBlackTint);
  // Drawing goes straight to cairo here, so the canvas alpha has to be multiplied in by hand.
  double a = base.a * (isTranslucent() ? 0.6 : 1) * canvas.alpha();
  cairo_t* cr = canvas.context();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, b.y, 0, b.maxY());
  cairo_pattern_add_color_stop_rgba(p, 0, std::min(1.0, base.r + 0.2), std::min(1.0, base.g + 0.2),
                                    std::min(1.0, base.b + 0.2), a);
  cairo_pattern_add_color_stop_rgba(p, 0.5, base.r, base.g, base.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, base.r * 0.8, base.g * 0.8, base.b * 0.8, a);
  cairo_rectangle(cr, b.x, b.y, b.width, b.height);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to the pattern; this releases ours.
  cairo_pattern_destroy(p);
  canvas.fillRect({b.x, b.y, b.width, 1}, Color{0, 0, 0, 0.4});
}

}  // namespace platform::ui
