#pragma once
// One finger on the screen: where it is (window points), how often it tapped, and the
// view that received it when it began.

#include <memory>

#include "platform/ui/views/Geometry.h"

namespace platform::ui {

class View;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Point locationInWindow;
  Point previousLocationInWindow;
  int tapCount = 1;
  double timestamp = 0;  // seconds of the process clock
  std::weak_ptr<View> view;

  // The location in `view`'s bounds coordinates (window coordinates for nullptr).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
};

}  // namespace platform::ui
