/*
 * Draws a centred row of dots and turns a touch on that row into a page change. Drawing and the
 * driver's tap take positions from dotRect, while touchesBegan does the reverse sum from the same
 * pitch, so a layout change must be made in both. The page setters clamp and ask for a redraw;
 * only the touch path tells the delegate.
 */
#include "kit/CustomizedPageControl.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"

namespace tavemo {

using namespace platform::ui;

CustomizedPageControl::CustomizedPageControl(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clear());
}

// With no pages the inner min gives -1, and the outer max lifts it to 0.
int CustomizedPageControl::clampedPage(int page) const { return std::max(0, std::min(page, numberOfPages_ - 1)); }

void CustomizedPageControl::setNumberOfPages(int pages) {
  numberOfPages_ = std::max(0, pages);
  // Runs after the new count is stored, because the clamp reads it: going from 5 pages to 3 moves
  // page 4 to 2.
  currentPage_ = clampedPage(currentPage_);
  setNeedsDisplay();
}

void CustomizedPageControl::setCurrentPage(int page) {
  currentPage_ = clampedPage(page);
  setNeedsDisplay();
}

void CustomizedPageControl::setDotColorCurrentPage(const Color& color) {
  dotColorCurrentPage_ = color;
  setNeedsDisplay();
}

void CustomizedPageControl::setDotColorOtherPage(const Color& color) {
  dotColorOtherPage_ = color;
  setNeedsDisplay();
}

Rect CustomizedPageControl::dotRect(int page) const {
  const Rect b = bounds();
  const int n = numberOfPages_;
  // One gap fewer than dots: 3 dots take 21 + 14 = 35 points.
  const double totalWidth = kDotDiameter * n + kDotSpacing * (n - 1);
  const double left = b.x + b.width / 2 - totalWidth / 2;
  const double top = b.y + b.height / 2 - kDotDiameter / 2;
  return {left + kDotPitch * page, top, kDotDiameter, kDotDiameter};
}

void CustomizedPageControl::draw(platform::render::Canvas& canvas) const {
  for (int page = 0; page < numberOfPages_; ++page)
    canvas.fillEllipse(dotRect(page), page == currentPage_ ? dotColorCurrentPage_ : dotColorOtherPage_);
}

void CustomizedPageControl::touchesBegan(const Touch& touch) {
  // Without a live delegate a touch is ignored, and the page stays as it is.
  auto target = delegate();
  if (!target) return;
  const Point location = touch.locationInView(this);
  const Rect b = bounds();
  // Measured from a strip half a gap wider than the dots at each end. With 3 dots centred on 160,
  // a touch at 160 gives 21, and 21 / 14 floors to page 1.
  const double x = location.x + (kDotPitch * numberOfPages_) / 2 - (b.x + b.width / 2);
  const double y = location.y + kDotDiameter - (b.y + b.height / 2);
  if (x < 0 || x > kDotPitch * numberOfPages_ || y < 0 || y > kDotPitch) return;
  // A touch exactly on the strip's right edge floors to numberOfPages_, which the setter clamps to
  // the last dot.
  setCurrentPage(static_cast<int>(std::floor(x / kDotPitch)));
  target->pageControlPageDidChange(*this);
}

DriverActions CustomizedPageControl::driverActions() {
  // Held weakly so that a kept action does not keep the control alive.
  std::weak_ptr<CustomizedPageControl> weak = std::static_pointer_cast<CustomizedPageControl>(shared_from_this());
  return {{"choose", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             auto page = parseDriverInt(value);
             if (!self || !page || *page < 0 || *page >= self->numberOfPages()) return false;
             Rect dot = self->dotRect(*page);
             return input.tapAt(*self, {dot.x + dot.width / 2, dot.y + dot.height / 2});
           }}};
}

}  // namespace tavemo
