/*
 * Tests and computes rectangle overlap with strict edge comparisons, so rectangles that merely
 * touch share nothing.
 */
#include "platform/geometry/Geometry.h"

#include <algorithm>

namespace platform::geometry {

bool Rect::intersects(const Rect& o) const {
  return x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
}

Rect Rect::intersection(const Rect& o) const {
  double nx = std::max(x, o.x), ny = std::max(y, o.y);
  double mx = std::min(maxX(), o.maxX()), my = std::min(maxY(), o.maxY());
  // Keeps sizes from going negative: x spans 0..10 and 20..30 would give a width of 10 - 20.
  if (mx <= nx || my <= ny) return {nx, ny, 0, 0};
  return {nx, ny, mx - nx, my - ny};
}

}  // namespace platform::geometry
