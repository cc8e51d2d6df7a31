/*
 * Keeps the view tree, its geometry and its layout flags, and raises one shared revision number
 * when something visible changes. New subviews enter through attach, which takes the view out of
 * its old superview, links it and then calls the hooks; removeFromSuperview is the way out. A size
 * change in setFrame spreads down through autoresizeSubviews, which calls setFrame on the children
 * that have a mask, and marks the view for the next layoutIfNeeded. Hit tests and point
 * conversions rest on the same two offsets per view, the frame origin and the bounds origin.
 */
#include "platform/ui/views/View.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
// Starts at 1, so a reader whose remembered revision begins at 0 finds a difference the first time
// it compares.
std::atomic<std::uint64_t> gDisplayRevision{1};
}

std::uint64_t displayRevision() { return gDisplayRevision.load(); }
void noteDisplayChange() { gDisplayRevision.fetch_add(1); }

View::View() = default;
View::View(const Rect& frame) : frame_(frame) {}
View::~View() = default;

void View::setFrame(const Rect& frame) {
  if (frame == frame_) return;
  Rect old = frame_;
  // The animator is told while frame_ still holds the old value.
  Animator::shared().noteFrameChange(*this, old, frame);
  frame_ = frame;
  // A pure move skips all this: subviews lie in this view's own coordinates and move along with
  // it.
  if (old.width != frame.width || old.height != frame.height) {
    boundsSizeChanged(old.size());
    autoresizeSubviews(old.size());
    needsLayout_ = true;
  }
  noteDisplayChange();
}

void View::setCenter(Point c) { setFrame({c.x - frame_.width / 2, c.y - frame_.height / 2, frame_.width, frame_.height}); }

void View::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  noteDisplayChange();
}

void View::setAlpha(double alpha) {
  // Clamped before the comparison, so setting 1.5 on a view whose alpha is 1 counts as no change.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  Animator::shared().noteAlphaChange(*this, alpha_, alpha);
  alpha_ = alpha;
  noteDisplayChange();
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  noteDisplayChange();
}

void View::setBackgroundColor(const Color& color) {
  backgroundColor_ = color;
  noteDisplayChange();
}

void View::setBackgroundPatternImage(std::shared_ptr<render::Image> image) {
  backgroundPattern_ = std::move(image);
  noteDisplayChange();
}

void View::setCornerRadius(double radius) {
  cornerRadius_ = std::max(0.0, radius);
  noteDisplayChange();
}

void View::setClipsToBounds(bool clips) {
  clipsToBounds_ = clips;
  noteDisplayChange();
}

void View::setShadowColor(const Color& color) {
  shadowColor_ = color;
  noteDisplayChange();
}

void View::setShadowOpacity(double opacity) {
  shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
  noteDisplayChange();
}

void View::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  noteDisplayChange();
}

void View::setShadowRadius(double radius) {
  shadowRadius_ = std::max(0.0, radius);
  noteDisplayChange();
}

void View::autoresizeSubviews(Size old) {
  double dw = frame_.width - old.width, dh = frame_.height - old.height;
  for (const auto& child : subviews_) {
    unsigned m = child->autoresizingMask_;
    if (m == AutoresizingNone) continue;
    Rect f = child->frame_;
    // The change is shared among the flexible parts of each axis.
    auto share = [](double delta, bool a, bool b, bool c, double& first, double& size) {
      // With a delta of 30 and a flexible width and right margin there are two parts: the width
      // grows by 15, and the margin takes the other 15 without being stored. An axis with no
      // flexible part keeps its position and size.
      int parts = int(a) + int(b) + int(c);
      if (parts == 0) return;
      double each = delta / parts;
      if (a) first += each;
      if (b) size += each;
    };
    share(dw, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin,
          f.x, f.width);
    share(dh, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin,
          f.y, f.height);
    // A shrinking superview can take away more than the child has, so sizes stop at zero.
    f.width = std::max(0.0, f.width);
    f.height = std::max(0.0, f.height);
    // Going through setFrame lets the child resize its own subviews in turn.
    child->setFrame(f);
  }
}

// Tree -----------------------------------------------------------------------------------

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
  // The sibling's own index puts the view just before it, which is below it; an unknown sibling
  // puts the view on top.
  attach(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
  attach(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
  if (!view || view.get() == this || isDescendantOf(view.get())) return;  // no cycles
  if (view->superview_.lock().get() == this) {
    // Reordering among our own subviews.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = std::size_t(it - subviews_.begin());
    subviews_.erase(it);
    // The index was worked out before the erase. In A, B, C, moving A above C gives index 3; with
    // A gone it becomes 2, and the result is B, C, A.
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    didAddSubview(*view);
    noteDisplayChange();
    return;
  }
  view->removeFromSuperview();
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  // This link is empty while this view has no shared owner yet, as in a constructor; repairLinks
  // fills it in later.
  view->superview_ = weak_from_this();
  view->repairLinks();
  didAddSubview(*view);
  view->didMoveToSuperview();
  if (window()) view->notifyMovedToWindow();
  noteDisplayChange();
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == subviews_.end() || it + 1 == subviews_.end()) return;
  // This copy keeps the view alive between the erase and the new insertion, and the iterator is
  // invalid after the erase.
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
  noteDisplayChange();
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == subviews_.end() || it == subviews_.begin()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
  noteDisplayChange();
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  auto self = shared_from_this();  // the superview may hold the last reference
  // Looked up before detaching, because window() climbs through superview_, which is about to be
  // cleared.
  Window* oldWindow = window();
  bool wasInWindow = oldWindow != nullptr;
  if (oldWindow && oldWindow != this) oldWindow->willRemoveFromWindow(*this);
  parent->detachChild(*this);
  superview_.reset();
  didMoveToSuperview();
  if (wasInWindow) notifyMovedToWindow();
  noteDisplayChange();
}

void View::detachChild(View& child) {
  willRemoveSubview(child);
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == &child; });
  if (it != subviews_.end()) subviews_.erase(it);
}

// Subviews added in a constructor, before the view had an owner, could not point back at it.
void View::repairLinks() {
  for (const auto& child : subviews_) {
    // Only missing links are filled in, so one that already points to a living superview stays as
    // it is.
    if (child->superview_.expired()) child->superview_ = weak_from_this();
    child->repairLinks();
  }
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // A copy is walked because a hook may add or remove subviews on the way.
  auto children = subviews_;
  for (const auto& c : children) c->notifyMovedToWindow();
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Tags start at 0, so a search for 0 stops at the first view whose tag was left alone.
  if (tag_ == tag) return shared_from_this();
  for (const auto& child : subviews_)
    if (auto found = child->viewWithTag(tag)) return found;
  return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const {
  if (!ancestor) return false;
  // A view counts as its own descendant.
  if (ancestor == this) return true;
  for (auto v = superview_.lock(); v; v = v->superview_.lock())
    if (v.get() == ancestor) return true;
  return false;
}

Window* View::window() const {
  std::shared_ptr<const View> v = weak_from_this().lock();
  // Without a shared owner there is no chain to climb, so the answer can only be this object
  // itself.
  if (!v) return dynamic_cast<Window*>(const_cast<View*>(this));
  for (; v; v = v->superview_.lock())
    if (auto* w = dynamic_cast<const Window*>(v.get())) return const_cast<Window*>(w);
  return nullptr;
}

// Layout ---------------------------------------------------------------------------------

void View::sizeToFit() {
  Size s = sizeThatFits(frame_.size());
  setFrame({frame_.x, frame_.y, s.width, s.height});
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  noteDisplayChange();
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the call, so a setNeedsLayout made inside layoutSubviews survives for the
    // next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  auto children = subviews_;  // layout may add or remove subviews
  for (const auto& c : children) c->layoutIfNeeded();
}

void View::setNeedsDisplay() { noteDisplayChange(); }

// Hit testing and coordinates ------------------------------------------------------------

std::shared_ptr<View> View::hitTest(Point p) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(p)) return nullptr;
  // Later subviews lie in front, so the search runs backwards and the frontmost hit wins.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& c = *it;
    // For a child at (10, 20) with bounds origin (0, 100), the point (15, 30) becomes (5, 110).
    Point local{p.x - c->frame_.x + c->boundsOrigin_.x, p.y - c->frame_.y + c->boundsOrigin_.y};
    if (auto hit = c->hitTest(local)) return hit;
  }
  return shared_from_this();
}

bool View::pointInside(Point p) const { return bounds().contains(p); }

namespace {
// A point in `view`'s bounds coordinates, expressed in the root's.
Point toRoot(const View* view, Point p) {
  for (std::shared_ptr<const View> v = view->weak_from_this().lock(); v; v = v->superview()) {
    p.x += v->frame().x - v->boundsOrigin().x;
    p.y += v->frame().y - v->boundsOrigin().y;
  }
  return p;
}
}  // namespace

Point View::convertPoint(Point p, const View* to) const {
  Point root = toRoot(this, p);
  if (!to) return root;
  // Views only shift points and never scale them, so subtracting the place of the target's zero
  // point is enough. A root point (13, 24) and a target zero at (5, 5) give (8, 19).
  Point origin = toRoot(to, {0, 0});
  return {root.x - origin.x, root.y - origin.y};
}

Point View::convertPointFrom(Point p, const View* from) const {
  Point root = from ? toRoot(from, p) : p;
  Point origin = toRoot(this, {0, 0});
  return {root.x - origin.x, root.y - origin.y};
}

Rect View::convertRect(const Rect& r, const View* to) const {
  Point o = convertPoint(r.origin(), to);
  return {o.x, o.y, r.width, r.height};
}

Responder* View::nextResponder() const {
  // The controller comes between its root view and that view's superview in the chain. The result
  // is a plain pointer and keeps nothing alive.
  if (controller_) return controller_;
  return superview_.lock().get();
}

}  // namespace platform::ui
