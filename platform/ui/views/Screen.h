#pragma once
// The phone's screen: the one place its size in points is written down. Everything else
// takes its frame from what contains it (window, status bar, bars, keyboard).

#include "platform/ui/views/Geometry.h"

namespace platform::ui {

struct Screen {
  static constexpr double kWidth = 320;
  static constexpr double kHeight = 480;
  static constexpr Rect bounds() { return {0, 0, kWidth, kHeight}; }
};

}  // namespace platform::ui
