#pragma once
// A view that tracks a touch and sends actions for control events (target–action as
// std::function). Buttons, text fields and segmented controls build on it.

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/views/View.h"

namespace platform::ui {

enum ControlEvent : unsigned {
  ControlEventTouchDown = 1u << 0,
  ControlEventTouchDownRepeat = 1u << 1,
  ControlEventTouchDragInside = 1u << 2,
  ControlEventTouchDragOutside = 1u << 3,
  ControlEventTouchDragEnter = 1u << 4,
  ControlEventTouchDragExit = 1u << 5,
  ControlEventTouchUpInside = 1u << 6,
  ControlEventTouchUpOutside = 1u << 7,
  ControlEventTouchCancel = 1u << 8,
  ControlEventValueChanged = 1u << 12,
  ControlEventEditingDidBegin = 1u << 16,
  ControlEventEditingChanged = 1u << 17,
  ControlEventEditingDidEnd = 1u << 18,
  ControlEventEditingDidEndOnExit = 1u << 19,
  ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1u << 0,
  ControlStateDisabled = 1u << 1,
  ControlStateSelected = 1u << 2,
};

class Control : public View {
 public:
  using Action = std::function<void(Control&)>;

  Control();
  explicit Control(const Rect& frame);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  void setHighlighted(bool highlighted) override;
  unsigned state() const;

  // Answers an id for removeTarget. The control keeps the action: an action that holds its
  // screen strongly keeps the screen alive, so screens capture themselves weakly.
  int addTarget(unsigned events, Action action);
  void removeTarget(int id);
  void removeAllTargets();
  bool hasActions(unsigned events) const;
  void sendActionsForControlEvents(unsigned events);

  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // Disabled controls take no touches.
  std::shared_ptr<View> hitTest(Point point) override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;
  const char* className() const override { return "Control"; }
  // "tap".
  DriverActions driverActions() override;

 protected:
  virtual void stateChanged() { setNeedsDisplay(); }
  // Hooks for controls that act on the touch itself (segments, fields).
  virtual void beganTracking(const Touch& touch) {}
  virtual void endedTracking(const Touch& touch, bool inside) {}
  // A finger that strays this far outside still counts as inside.
  static constexpr double kTouchSlop = 70;

 private:
  struct Target {
    int id;
    unsigned events;
    Action action;
  };
  bool insideWithSlop(const Touch& touch) const;

  bool enabled_ = true;
  bool selected_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  int nextTargetId_ = 1;
  std::vector<Target> targets_;
};

}  // namespace platform::ui
