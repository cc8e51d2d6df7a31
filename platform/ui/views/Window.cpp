/*
 * Hosts a tree of screens and feeds it touches, typing, keyboard changes and the status bar. Views
 * of controllers sit at the bottom of the window's subviews and overlays are raised above them,
 * with frames worked out again when the keyboard or status bar changes. Typed text and keys go to
 * a weakly held first responder, and gaining or losing that responder raises or lowers the
 * keyboard. A touch runs from Began through Moved to Ended or Cancelled, and goes either to the
 * view it landed on or, once it has moved far enough, to a scroll view that takes it over as a
 * pan. The key window is kept per environment, not per process.
 */
#include "platform/foundation/Environment.h"
#include "platform/ui/views/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Painter.h"
#include "platform/ui/views/ScrollView.h"

namespace platform::ui {

namespace {
// The environment's key window.
struct KeyWindow {
  // Not owned: the window clears this itself when it is destroyed.
  Window* window = nullptr;
};
Window*& keyWindowSlot() { return platform::Environment::current().object<KeyWindow>()->window; }

double now() { return std::chrono::duration<double>(Clock::currentTime().time_since_epoch()).count(); }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

Window::Window(const Rect& frame) : View(frame) { setBackgroundColor(Color::black()); }

// Another window may have become key since, so the slot is cleared only if it still points here.
Window::~Window() {
  if (auto slot = platform::Environment::current().find<KeyWindow>(); slot && slot->window == this)
    slot->window = nullptr;
}

Window* Window::keyWindow() { return keyWindowSlot(); }

// Takes key status on every call, but the root's appearance callbacks run only on the first, when
// the window turns visible.
void Window::makeKeyAndVisible() {
  keyWindowSlot() = this;
  repairLinks();
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearance(true, false);
    root_->endAppearance(true, false);
  }
}

namespace {
// Works out where a controller's view goes inside `b`. A navigation controller gets the full
// bounds and is never shortened for the keyboard. Other views stop at the keyboard's top: a
// full-screen view in bounds 480 high with the keyboard top at 264 becomes 264 high.
Rect controllerFrame(const ViewController& controller, Rect b, double keyboardTop) {
  bool container = dynamic_cast<const NavigationController*>(&controller) != nullptr;
  bool full = controller.wantsFullScreenLayout() || container || Application::shared().isStatusBarHidden();
  Rect f = full ? b : Rect{b.x, b.y + Window::kStatusBarHeight, b.width, b.height - Window::kStatusBarHeight};
  // The clamp keeps the height from going negative when the keyboard's top lies above the view's
  // own top.
  if (!container && keyboardTop < f.maxY()) f.height = std::max(0.0, keyboardTop - f.y);
  return f;
}
}  // namespace

Rect Window::frameForControllerView(const ViewController& controller) const {
  Rect b = bounds();
  return controllerFrame(controller, b, keyboardShown_ ? keyboardFrame().y : b.maxY());
}

// Needs no window: it assumes the whole screen and no keyboard.
Rect Window::defaultFrameForControllerView(const ViewController& controller) {
  return controllerFrame(controller, Screen::bounds(), Screen::kHeight);
}

// While hidden, the keyboard is an empty strip along the bottom edge, so its `y` still marks where
// free space ends.
Rect Window::keyboardFrame() const {
  if (!keyboardShown_) return {0, frame().height, frame().width, 0};
  return {0, frame().height - kKeyboardHeight, frame().width, kKeyboardHeight};
}

// Observers of the "will" notification run before any view is resized, and those of the "did" one
// after `layoutControllerViews` has set the new frames. A call that changes nothing posts nothing.
void Window::setKeyboardShown(bool shown) {
  if (shown == keyboardShown_) return;
  auto& center = NotificationCenter::defaultCenter();
  // Computed here rather than taken from `keyboardFrame()`, which still returns the empty strip
  // while the keyboard is about to rise. Hiding posts this same raised frame.
  Rect rising{0, frame().height - kKeyboardHeight, frame().width, kKeyboardHeight};
  UserInfo info{{kKeyboardFrameKey, rising}, {kKeyboardDurationKey, kKeyboardAnimationDuration}};
  center.post(shown ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, {}, info);
  keyboardShown_ = shown;
  layoutControllerViews();
  center.post(shown ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, {}, info);
}

// Swaps the bottom screen. When the window is visible, the old root is told it is leaving before
// its views are removed and that it has left once the new view is in place; the new root's
// appearance calls come last. A null controller just empties the window.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = root_;
  if (old && visible_) old->beginAppearance(false, false);
  if (old) {
    // The old tree leaves with everything it presented.
    for (auto c = old; c; c = c->presentedViewController())
      if (c->isViewLoaded() && c->view()->superview().get() == this) c->view()->removeFromSuperview();
  }
  root_ = std::move(controller);
  if (root_) {
    auto v = root_->view();
    v->setFrame(frameForControllerView(*root_));
    // Index 0 puts the screen beneath any overlays already showing.
    insertSubview(v, 0);
  }
  if (old && visible_) old->endAppearance(false, false);
  if (root_ && visible_) {
    root_->beginAppearance(true, false);
    root_->endAppearance(true, false);
  }
}

void Window::presentControllerView(ViewController& presenter, ViewController& presented) {
  auto v = presented.view();
  v->setFrame(frameForControllerView(presented));
  std::shared_ptr<View> old = presenter.isViewLoaded() ? presenter.view() : nullptr;
  if (old && old->superview().get() == this) {
    // The new view takes the old one's place in the stacking order, so the old one must still be a
    // subview here and is removed afterwards.
    insertSubviewAbove(v, old.get());
    old->removeFromSuperview();
  } else {
    // The presenter is not on screen itself: the new screen goes above the screens.
    std::size_t index = 0;
    // Finds the slot just above the topmost subview that belongs to a controller. With
    // controllers' views at 0 and 1 and a plain view at 2, the index is 2.
    for (std::size_t i = 0; i < subviews().size(); ++i)
      if (subviews()[i]->viewController()) index = i + 1;
    insertSubview(v, index);
  }
}

void Window::dismissControllerView(ViewController& presenter, ViewController& presented) {
  if (!presented.isViewLoaded()) return;
  auto v = presented.view();
  if (v->superview().get() != this) return;
  auto back = presenter.view();
  // `layoutControllerViews` reaches only current subviews, so a presenter that was off the window
  // may have missed keyboard or status bar changes.
  back->setFrame(frameForControllerView(presenter));
  insertSubviewBelow(back, v.get());
  v->removeFromSuperview();
}

void Window::statusBarChanged() { layoutControllerViews(); }

void Window::layoutControllerViews() {
  for (const auto& v : subviews()) {
    ViewController* vc = v->viewController();
    if (!vc) continue;
    v->setFrame(frameForControllerView(*vc));
    // Asks for layout even when the frame came out the same.
    v->setNeedsLayout();
  }
}

void Window::didAddSubview(View& subview) {
  // Alerts and sheets stay above whatever is added after them.
  bool isOverlay = std::any_of(overlays_.begin(), overlays_.end(), [&](const auto& o) { return o.get() == &subview; });
  if (isOverlay) return;
  // Raising them in list order keeps their order among themselves, the latest added on top.
  for (const auto& o : overlays_) bringSubviewToFront(o.get());
}

void Window::addOverlay(const std::shared_ptr<View>& view) {
  if (!view) return;
  // Listed before it is added, so that `didAddSubview` recognises it as an overlay and leaves the
  // others where they are.
  overlays_.push_back(view);
  addSubview(view);
  bringSubviewToFront(view.get());
}

void Window::removeOverlay(const View* view) {
  auto it = std::find_if(overlays_.begin(), overlays_.end(), [&](const auto& o) { return o.get() == view; });
  if (it == overlays_.end()) return;
  // Holds the view through its removal, since erasing the entry drops the window's own reference.
  auto keep = *it;
  overlays_.erase(it);
  keep->removeFromSuperview();
}

// First responder ---------------------------------------------------------------------------

std::shared_ptr<View> Window::firstResponder() const {
  // The stored pointer is not enough: the view may have died, moved to another window or given up
  // the focus, and each of these counts as no responder.
  auto r = firstResponder_.lock();
  if (!r || r->window() != this || !r->isFirstResponder()) return nullptr;
  return r;
}

// Null takes the focus away and lowers the keyboard. If the current responder refuses to resign,
// nothing changes and the result is false.
bool Window::makeFirstResponder(const std::shared_ptr<View>& view) {
  auto current = firstResponder();
  if (current == view) return true;
  // Moving the focus from one field to the next keeps the keyboard up.
  switchingResponder_ = true;
  bool resigned = !current || current->resignFirstResponder();
  switchingResponder_ = false;
  if (!resigned) return false;
  // Stored after the resignation, because `firstResponderResigned` clears this pointer.
  firstResponder_ = view;
  setKeyboardShown(view != nullptr);
  return true;
}

void Window::firstResponderResigned(const View* view) {
  // A late report from a view that no longer holds the focus must not clear its successor.
  if (firstResponder_.lock().get() != view) return;
  firstResponder_.reset();
  if (!switchingResponder_) setKeyboardShown(false);
}

void Window::willRemoveFromWindow(const View& view) {
  auto r = firstResponder_.lock();
  // Removing an ancestor takes the responder away too, so both cases drop the focus and the
  // keyboard.
  if (!r || !(r.get() == &view || r->isDescendantOf(&view))) return;
  firstResponder_.reset();
  setKeyboardShown(false);
}

bool Window::insertText(const std::string& text) {
  auto r = firstResponder();
  if (!r) return false;
  // A line break in typed text is the return key.
  std::size_t start = 0;
  bool took = false;
  // "ab\n" leaves `start` equal to the size after the return key; that last pass finds an empty
  // part and stops.
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string part = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!part.empty()) took = r->insertText(part) || took;
    if (nl == std::string::npos) break;
    took = r->returnKeyPressed() || took;
    // The return key may have moved or dropped the focus, so the rest of the text goes to
    // whichever view holds it now.
    r = firstResponder();
    if (!r) break;
    start = nl + 1;
  }
  return took;
}

bool Window::sendKey(Key key) {
  auto r = firstResponder();
  if (!r) return false;
  switch (key) {
    case Key::Return: return r->returnKeyPressed();
    case Key::Backspace: return r->deleteBackward();
    case Key::Left: return r->moveInsertionPoint(-1);
    case Key::Right: return r->moveInsertionPoint(1);
    case Key::Tab: return focusNextField(r);
    default: return false;
  }
}

bool Window::setMarkedText(const std::string& text) {
  auto r = firstResponder();
  return r && r->setMarkedText(text);
}

bool Window::focusNextField(const std::shared_ptr<View>& current) {
  // Views that take typing, in the order they are laid in the tree, the last wrapping round.
  std::vector<std::shared_ptr<View>> fields;
  std::vector<std::shared_ptr<View>> pending{std::static_pointer_cast<View>(shared_from_this())};
  while (!pending.empty()) {
    auto v = pending.back();
    pending.pop_back();
    // Skips the whole subtree, so a field inside a hidden parent is not offered.
    if (v->isHidden() || v->alpha() < 0.01) continue;
    if (v.get() != this && v->canBecomeFirstResponder()) fields.push_back(v);
    // The stack pops from the back, so children are pushed in reverse: for A and B, B goes in
    // first and A, with its subtree, is visited first.
    pending.insert(pending.end(), v->subviews().rbegin(), v->subviews().rend());
  }
  auto it = std::find(fields.begin(), fields.end(), current);
  // With no other field to go to, or a current view that is not in the list, the focus stays put.
  if (it == fields.end() || fields.size() < 2) return false;
  auto next = ++it == fields.end() ? fields.front() : *it;
  return next->becomeFirstResponder();
}

// Touches -----------------------------------------------------------------------------------

std::shared_ptr<ScrollView> Window::scrollViewFor(double dx, double dy) const {
  // The larger movement decides the axis and a tie counts as vertical: (5, -12) looks for a
  // vertical scroller.
  bool horizontal = std::abs(dx) > std::abs(dy);
  // Climbs from the touched view, so the innermost scroll view able to move along that axis wins
  // and one that cannot lets an outer one take the drag.
  for (auto v = touchView_; v; v = v->superview()) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
    if (!scroll) continue;
    if (horizontal ? scroll->canScrollHorizontally() : scroll->canScrollVertically()) return scroll;
  }
  return nullptr;
}

// Hands the touch over to a scroll view. The touched view is cancelled, so it gets no
// `touchesEnded` when the finger lifts.
void Window::beginPan(const std::shared_ptr<ScrollView>& scrollView) {
  if (touchView_) {
    auto view = touchView_;
    touch_.phase = TouchPhase::Cancelled;
    view->touchesCancelled(touch_);
  }
  pan_ = scrollView;
  // Measured from where the finger landed, so the distance covered before the threshold counts
  // towards the drag.
  panStart_ = touchStart_;
  pan_->beginDragging();
}

void Window::scrollToTopFromStatusBar() {
  // Only when exactly one visible scroll view wants it, as on the phone.
  std::vector<std::shared_ptr<ScrollView>> found;
  std::vector<std::shared_ptr<View>> pending(subviews().begin(), subviews().end());
  while (!pending.empty()) {
    auto v = pending.back();
    pending.pop_back();
    if (v->isHidden() || v->alpha() < 0.01) continue;
    if (auto s = std::dynamic_pointer_cast<ScrollView>(v); s && s->scrollsToTop() && s->canScrollVertically())
      found.push_back(s);
    pending.insert(pending.end(), v->subviews().begin(), v->subviews().end());
  }
  if (found.size() == 1) found.front()->scrollToTop(true);
}

void Window::sendTouch(TouchPhase phase, Point location) {
  // Holds the window for the whole call, as a touch handler may release the last other reference
  // to it.
  auto self = weak_from_this().lock();
  double t = now();
  switch (phase) {
    case TouchPhase::Began: {
      // A finger whose lifting was never reported gives way to the new one.
      if (touching_) sendTouch(TouchPhase::Cancelled, touch_.locationInWindow);
      // Hit testing needs current frames, so pending layout is done first.
      layoutIfNeeded();
      touching_ = true;
      touchStart_ = location;
      velocity_ = {0, 0};
      lastMoveTime_ = t;
      // With an overlay up, a touch in the bar's area goes through normal hit testing instead.
      statusBarTouch_ = !Application::shared().isStatusBarHidden() && location.y < kStatusBarHeight &&
                        overlays_.empty();
      if (statusBarTouch_) return;
      // Turns the location into the window's own bounds coordinates; the touch itself keeps the
      // location as it was given.
      touchView_ = hitTest({location.x - frame().x + boundsOrigin().x, location.y - frame().y + boundsOrigin().y});
      int count = 1;
      // A touch near the last tap and soon after it lifted continues the count, so a second tap
      // gets 2 and a third 3. A negative time means there is no tap to continue.
      if (lastTapTime_ >= 0 && t - lastTapTime_ <= kMultiTapInterval && distance(location, lastTapPoint_) < 20)
        count = lastTapCount_ + 1;
      touch_ = Touch{TouchPhase::Began, location, location, count, t, touchView_};
      if (touchView_) touchView_->touchesBegan(touch_);
      return;
    }
    case TouchPhase::Moved: {
      if (!touching_ || statusBarTouch_) return;
      Point previous = touch_.locationInWindow;
      double dt = t - lastMoveTime_;
      // Speed over the latest step alone: 10 points in 0.02 seconds gives 500 points a second. Two
      // events at the same instant keep the former value, avoiding a division by zero.
      if (dt > 0) velocity_ = {(location.x - previous.x) / dt, (location.y - previous.y) / dt};
      lastMoveTime_ = t;
      touch_.phase = TouchPhase::Moved;
      touch_.previousLocationInWindow = previous;
      touch_.locationInWindow = location;
      touch_.timestamp = t;
      if (pan_) {
        // Passes the total offset from the start, not the step: from y 300, moves to 280 and 250
        // give -20 and then -50.
        pan_->dragBy({location.x - panStart_.x, location.y - panStart_.y});
        return;
      }
      // If no scroll view can take the drag, the touched view goes on receiving moves, and later
      // moves past the threshold look for one again.
      if (distance(location, touchStart_) > kDragThreshold) {
        if (auto scroll = scrollViewFor(location.x - touchStart_.x, location.y - touchStart_.y)) {
          beginPan(scroll);
          pan_->dragBy({location.x - panStart_.x, location.y - panStart_.y});
          return;
        }
      }
      if (touchView_) touchView_->touchesMoved(touch_);
      return;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      if (!touching_) return;
      touching_ = false;
      if (statusBarTouch_) {
        statusBarTouch_ = false;
        if (phase == TouchPhase::Ended && location.y < kStatusBarHeight) scrollToTopFromStatusBar();
        return;
      }
      // A finger that rested before lifting throws nothing.
      if (t - lastMoveTime_ > 0.1) velocity_ = {0, 0};
      touch_.phase = phase;
      touch_.previousLocationInWindow = touch_.locationInWindow;
      touch_.locationInWindow = location;
      touch_.timestamp = t;
      // Taken out of the member before any handler runs, so the window is ready for a new touch
      // while the local reference keeps the view alive.
      auto view = std::move(touchView_);
      touchView_.reset();
      if (pan_) {
        auto pan = std::move(pan_);
        pan_.reset();
        // A cancelled pan stays at its last reported position and ends with no velocity.
        if (phase == TouchPhase::Ended) pan->dragBy({location.x - panStart_.x, location.y - panStart_.y});
        pan->endDragging(phase == TouchPhase::Ended ? velocity_ : Point{0, 0});
        // A drag breaks a run of taps, so the next touch counts as 1.
        lastTapTime_ = -1;
        return;
      }
      if (!view) return;
      if (phase == TouchPhase::Ended) {
        // Recorded at lifting, so the multi-tap interval runs from here to the next touch down.
        lastTapTime_ = t;
        lastTapPoint_ = location;
        lastTapCount_ = touch_.tapCount;
        view->touchesEnded(touch_);
      } else {
        view->touchesCancelled(touch_);
      }
      return;
    }
  }
}

// Painting ----------------------------------------------------------------------------------

void Window::paint(render::Canvas& canvas, bool showAnimations) {
  // Brings frames up to date before anything is painted.
  layoutIfNeeded();
  Animator::shared().isAnimating(Clock::currentTime());  // forgets finished animations
  if (showAnimations) Painter::paint(*this, canvas);
  else Painter::paintFinal(*this, canvas);
}

void Window::drawOverlay(render::Canvas& canvas) const {
  const auto& app = Application::shared();
  if (app.isStatusBarHidden()) return;
  Rect bar{0, 0, frame().width, kStatusBarHeight};
  StatusBarStyle style = app.statusBarStyle();
  Color fill = style == StatusBarStyle::Default ? Color::rgb(170, 176, 186)
               : style == StatusBarStyle::BlackTranslucent ? Color{0, 0, 0, 0.5}
                                                          : Color::black();
  Color ink = style == StatusBarStyle::Default ? Color::black() : Color::white();
  canvas.fillRect(bar, fill);
  std::time_t seconds = std::chrono::system_clock::to_time_t(Clock::currentTime());
  std::tm local{};
  localtime_r(&seconds, &local);
  // Room for "HH:MM", five characters and the terminating zero.
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", local.tm_hour, local.tm_min);
  render::Font font = render::Font::boldSystemFontOfSize(14);
  double line = render::TextMeasurer::lineHeight(font);
  canvas.drawText(clock, {0, (kStatusBarHeight - line) / 2, bar.width, line}, font, ink, render::TextAlignment::Center,
                  render::LineBreakMode::Clip, 1);
  // Signal bars on the left, the battery on the right.
  for (int i = 0; i < 5; ++i) canvas.fillRect({6.0 + i * 5, 13.0 - i * 2, 3, 3.0 + i * 2}, ink);
  // In a bar 320 wide the outline runs from 288 to 310 and its tip on to 312.
  Rect battery{bar.width - 32, 5, 22, 10};
  canvas.strokeRect(battery, ink, 1);
  canvas.fillRect({battery.maxX(), 8, 2, 4}, ink);
  // A fixed fill, not a charge reading: 16 by 6 inside the 22 by 10 outline.
  canvas.fillRect({battery.x + 2, battery.y + 2, battery.width - 6, battery.height - 4}, ink);
}

}  // namespace platform::ui
