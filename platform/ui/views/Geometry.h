#pragma once
// The view tree's geometry: the shared basic types under their toolkit names.

#include "platform/geometry/Geometry.h"

namespace platform::ui {

using geometry::Color;
using geometry::EdgeInsets;
using geometry::Point;
using geometry::Rect;
using geometry::Size;

}  // namespace platform::ui
