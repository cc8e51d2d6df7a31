/*
 * Turns touches into control events and keeps the flags that make up a control's state. A touch
 * starts in touchesBegan, passes through touchesMoved and finishes in touchesEnded or
 * touchesCancelled; tracking_ is set by the first and cleared by the last two, and without it the
 * later handlers do nothing. A change of the enabled, selected or highlighted flag calls
 * stateChanged, while events reach the registered targets through sendActionsForControlEvents.
 */
#include "platform/ui/controls/Control.h"

#include <algorithm>

namespace platform::ui {

Control::Control() = default;
Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
  // Setting the same value again returns here, so stateChanged runs only for a real change.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  stateChanged();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateChanged();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == isHighlighted()) return;
  View::setHighlighted(highlighted);
  stateChanged();
}

// Built afresh from the flags: a disabled and selected control answers 2 | 4 = 6.
unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (isHighlighted()) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

int Control::addTarget(unsigned events, Action action) {
  // Ids count up from 1 and are not handed out again after a removal, so a stale id cannot remove
  // a newer target.
  int id = nextTargetId_++;
  targets_.push_back({id, events, std::move(action)});
  return id;
}

void Control::removeTarget(int id) {
  std::erase_if(targets_, [id](const Target& t) { return t.id == id; });
}

void Control::removeAllTargets() { targets_.clear(); }

bool Control::hasActions(unsigned events) const {
  return std::any_of(targets_.begin(), targets_.end(), [events](const Target& t) { return (t.events & events) != 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
  // An action may remove this control (a dismissed alert): keep it alive until done.
  auto self = weak_from_this().lock();
  // The loop runs over a copy because an action may add or remove targets, which would invalidate
  // iterators into targets_. A target removed during the loop is still called in this round.
  auto targets = targets_;
  for (const auto& t : targets)
    if ((t.events & events) && t.action) t.action(*this);
}

std::shared_ptr<View> Control::hitTest(Point point) {
  if (!enabled_) return nullptr;
  return View::hitTest(point);
}

bool Control::insideWithSlop(const Touch& touch) const {
  Point p = touch.locationInView(this);
  Rect b = bounds();
  // Left and top edges count as inside, right and bottom ones do not: for a control 100 wide at x
  // 0, -70 is inside and 170 is outside.
  return p.x >= b.x - kTouchSlop && p.x < b.maxX() + kTouchSlop && p.y >= b.y - kTouchSlop &&
         p.y < b.maxY() + kTouchSlop;
}

void Control::touchesBegan(const Touch& touch) {
  auto self = weak_from_this().lock();
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  beganTracking(touch);
  unsigned events = ControlEventTouchDown;
  if (touch.tapCount > 1) events |= ControlEventTouchDownRepeat;
  sendActionsForControlEvents(events);
}

void Control::touchesMoved(const Touch& touch) {
  if (!tracking_) return;
  bool inside = insideWithSlop(touch);
  unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
  // Crossing the edge adds a second bit to the same mask, so a target registered for both
  // DragOutside and DragExit is called once, not twice.
  if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
  touchInside_ = inside;
  setHighlighted(inside);
  sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touch& touch) {
  if (!tracking_) return;
  auto self = weak_from_this().lock();
  bool inside = insideWithSlop(touch);
  // Tracking and highlight are cleared before the hook and the actions run, so these already see
  // the control at rest.
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  endedTracking(touch, inside);
  sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touch& touch) {
  if (!tracking_) return;
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel);
}

DriverActions Control::driverActions() {
  std::weak_ptr<View> weak = weak_from_this();
  return {{"tap", [weak](DriverInput& input, const std::string&) {
             auto self = weak.lock();
             return self && input.tap(*self);
           }}};
}

}  // namespace platform::ui
