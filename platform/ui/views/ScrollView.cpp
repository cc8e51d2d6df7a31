/*
 * Keeps the scroll position as the view's bounds origin and turns finger drags and programmatic
 * scrolls into changes of it. Moves made here go through moveContent, which updates the origin,
 * then calls the subclass hook, then the delegate. A drag runs through beginDragging, dragBy and
 * endDragging; the last two do nothing unless a drag is under way. When the finger lifts,
 * settleTarget picks the resting offset, and a delayed run loop call reports the end of the
 * deceleration. A new drag cancels such pending calls.
 */
#include "platform/ui/views/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"

namespace platform::ui {

namespace {
// A flick faster than this (points per second) turns the page even when less than half of it moved.
constexpr double kPagingFlickSpeed = 300;
}

ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
  if (decelerationEnd_) RunLoop::main().cancel(decelerationEnd_);
  if (animationEnd_) RunLoop::main().cancel(animationEnd_);
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  setNeedsDisplay();
}

void ScrollView::setContentInset(EdgeInsets insets) {
  contentInset_ = insets;
  setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Never below the minimum, which std::clamp relies on. With height 480, content 300 and a top
// inset of 44, the raw value -180 becomes -44, so short content rests at its top.
Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  return {std::max(min.x, contentSize_.width + contentInset_.right - frame().width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - frame().height)};
}

Point ScrollView::clamped(Point p) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

bool ScrollView::canScrollHorizontally() const {
  if (!scrollEnabled_) return false;
  return maximumContentOffset().x > minimumContentOffset().x || (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const {
  if (!scrollEnabled_) return false;
  return maximumContentOffset().y > minimumContentOffset().y || (bounces_ && alwaysBounceVertical_);
}

void ScrollView::moveContent(Point offset) {
  if (offset == contentOffset()) return;
  // Holds the view while the hook and delegate run, in case one of them drops the last other
  // reference.
  auto self = weak_from_this().lock();
  setBoundsOrigin(offset);
  contentOffsetChanged();
  if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

// Zero ids mean nothing is scheduled. The delegate gets no end callback for a cancelled scroll or
// deceleration.
void ScrollView::cancelPending() {
  if (decelerationEnd_) RunLoop::main().cancel(decelerationEnd_);
  if (animationEnd_) RunLoop::main().cancel(animationEnd_);
  decelerationEnd_ = animationEnd_ = 0;
  decelerating_ = false;
}

// The offset is taken as given, even outside the minimum and maximum.
void ScrollView::setContentOffset(Point offset) {
  cancelPending();
  moveContent(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (!animated) return setContentOffset(offset);
  // Nothing is scheduled here, so no end callback follows; an earlier scroll already heading to
  // this offset keeps its own.
  if (offset == contentOffset()) return;
  cancelPending();
  Animator::shared().begin("ScrollView.scroll");
  Animator::shared().setDuration(kScrollAnimationDuration);
  Animator::shared().commit();
  moveContent(offset);
  std::weak_ptr<View> weak = weak_from_this();
  animationEnd_ = RunLoop::main().performAfter(kScrollAnimationDuration, [weak] {
    auto view = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!view) return;
    // Cleared before the delegate runs, so a scroll it starts from the callback keeps its new id.
    view->animationEnd_ = 0;
    if (auto d = view->scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*view);
  });
}

// With height 480 and offset 0, a rect from y 500 to 544 gives 64, just enough to show its bottom.
// One from 100 to 700 is taller than the view, so its top wins and the offset is 100.
void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
  Point o = contentOffset();
  double w = frame().width, h = frame().height;
  if (r.x < o.x) o.x = r.x;
  else if (r.maxX() > o.x + w) o.x = std::min(r.x, r.maxX() - w);
  if (r.y < o.y) o.y = r.y;
  else if (r.maxY() > o.y + h) o.y = std::min(r.y, r.maxY() - h);
  o = clamped(o);
  if (o != contentOffset()) setContentOffset(o, animated);
}

void ScrollView::scrollToTop(bool animated) {
  if (auto d = scrollDelegate(); d && !d->scrollViewShouldScrollToTop(*this)) return;
  setContentOffset({contentOffset().x, minimumContentOffset().y}, animated);
  if (auto d = scrollDelegate()) d->scrollViewDidScrollToTop(*this);
}

void ScrollView::beginDragging() {
  // A finger on a moving content stops it where it is.
  cancelPending();
  dragging_ = true;
  dragStart_ = contentOffset();
  auto self = weak_from_this().lock();
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragBy(Point translation) {
  if (!dragging_) return;
  // The translation counts from the start of the drag, so each call works from dragStart_ and
  // nothing accumulates. At the top edge with minimum 0, a finger 60 points down gives -60, which
  // becomes -30 with bounces and 0 without.
  Point target = dragStart_;
  if (canScrollHorizontally()) target.x -= translation.x;
  if (canScrollVertically()) target.y -= translation.y;
  Point inside = clamped(target);
  if (bounces_) {
    // Past the edge the content follows the finger at half speed.
    target = {inside.x + (target.x - inside.x) / 2, inside.y + (target.y - inside.y) / 2};
  } else {
    target = inside;
  }
  moveContent(target);
}

Point ScrollView::settleTarget(Point fingerVelocity) const {
  Point offset = contentOffset();
  // Content moves against the finger, hence the negated velocity; an axis that can't scroll gets
  // none.
  Point v{canScrollHorizontally() ? -fingerVelocity.x : 0, canScrollVertically() ? -fingerVelocity.y : 0};
  if (paging_) {
    auto page = [&](double at, double start, double size, double speed, double min, double max) {
      if (size <= 0) return at;
      double startPage = std::round(start / size);
      // With 320-point pages, a drag from 0 to 100 rounds back to page 0, but at speed 400 floor
      // plus one gives page 1.
      double p = std::round(at / size);
      if (speed > kPagingFlickSpeed) p = std::floor(at / size) + 1;
      if (speed < -kPagingFlickSpeed) p = std::ceil(at / size) - 1;
      // A drag turns one page at most. The offset is then clamped too, so a partial last page
      // rests at the maximum.
      p = std::clamp(p, startPage - 1, startPage + 1);
      return std::clamp(p * size, min, max);
    };
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {page(offset.x, dragStart_.x, frame().width, v.x, min.x, max.x),
            page(offset.y, dragStart_.y, frame().height, v.y, min.y, max.y)};
  }
  // The content slows by the deceleration rate every millisecond: it travels v·r/(1−r).
  double r = std::clamp(decelerationRate_, 0.0, 0.9999);
  // Velocity is per second and the rate per millisecond, hence the 1000. At rate 0.998 this is
  // 0.499, so 1000 points per second travels 499 points. Capping the rate below 1 keeps the
  // divisor from reaching zero.
  double travel = r / (1 - r) / 1000;
  return clamped({offset.x + v.x * travel, offset.y + v.y * travel});
}

void ScrollView::endDragging(Point velocity) {
  if (!dragging_) return;
  auto self = weak_from_this().lock();
  dragging_ = false;
  Point target = settleTarget(velocity);
  // Also true for a finger lifted without speed past an edge or between pages, since the content
  // still has to settle.
  bool willDecelerate = target != contentOffset();
  if (auto d = scrollDelegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
  if (!willDecelerate) return;
  decelerating_ = true;
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDecelerating(*this);
  double duration = kScrollAnimationDuration;
  double speed = std::hypot(velocity.x, velocity.y) / 1000;  // points per millisecond
  double r = std::clamp(decelerationRate_, 0.0, 0.9999);
  // The time until the speed decays to 0.01 points per millisecond: 1000 points per second at rate
  // 0.998 takes about 2.3 seconds. At or below that speed the logarithm would give no positive
  // time, so the default stays.
  if (!paging_ && speed > 0.01 && r > 0)
    duration = std::clamp(std::log(0.01 / speed) / std::log(r) / 1000, 0.1, 2.5);
  Animator::shared().begin("ScrollView.decelerate");
  Animator::shared().setDuration(duration);
  Animator::shared().setCurve(AnimationCurve::EaseOut);
  Animator::shared().commit();
  moveContent(target);
  std::weak_ptr<View> weak = weak_from_this();
  decelerationEnd_ = RunLoop::main().performAfter(duration, [weak] {
    auto view = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!view) return;
    view->decelerationEnd_ = 0;
    view->decelerating_ = false;
    if (auto d = view->scrollDelegate()) d->scrollViewDidEndDecelerating(*view);
  });
}

void ScrollView::drawOverlay(render::Canvas& canvas) const {
  if (!dragging_ && !decelerating_) return;
  Color color = indicatorStyle_ == ScrollIndicatorStyle::White ? Color{1, 1, 1, 0.6} : Color{0, 0, 0, 0.45};
  // Bounds include the scroll origin, so positions built from them keep the indicators fixed on
  // screen while content moves.
  Rect b = bounds();
  Point o = contentOffset();
  double thickness = 3, margin = 2;
  if (showsVerticalScrollIndicator() && contentSize_.height > b.height) {
    double visible = b.height - indicatorInsets_.top - indicatorInsets_.bottom - 2 * margin;
    // With height 480, content 960 and no insets, the track is 476 and the bar 238.
    double length = std::max(thickness * 2, visible * b.height / contentSize_.height);
    Point min = minimumContentOffset(), max = maximumContentOffset();
    // Clamped so that the bar stays on its track while the content is pulled past an edge.
    double progress = max.y > min.y ? std::clamp((o.y - min.y) / (max.y - min.y), 0.0, 1.0) : 0;
    double y = b.y + indicatorInsets_.top + margin + (visible - length) * progress;
    canvas.fillRoundedRect({b.maxX() - thickness - margin, y, thickness, length}, thickness / 2, color);
  }
  if (showsHorizontalScrollIndicator() && contentSize_.width > b.width) {
    double visible = b.width - indicatorInsets_.left - indicatorInsets_.right - 2 * margin;
    double length = std::max(thickness * 2, visible * b.width / contentSize_.width);
    Point min = minimumContentOffset(), max = maximumContentOffset();
    double progress = max.x > min.x ? std::clamp((o.x - min.x) / (max.x - min.x), 0.0, 1.0) : 0;
    double x = b.x + indicatorInsets_.left + margin + (visible - length) * progress;
    canvas.fillRoundedRect({x, b.maxY() - thickness - margin, length, thickness}, thickness / 2, color);
  }
}

DriverActions ScrollView::driverActions() {
  // The actions hold the view weakly, so they don't keep it alive; once it is gone, or when the
  // value doesn't parse, they answer false.
  std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(shared_from_this());
  return {{"scroll to", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             auto offset = parseDriverPoint(value);
             if (!self || !offset) return false;
             self->setContentOffset(*offset, false);
             input.settle();
             return true;
           }},
          {"drag", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             auto delta = parseDriverPoint(value);
             return self && delta && input.drag(*self, *delta);
           }}};
}

}  // namespace platform::ui
