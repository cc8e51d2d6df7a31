/*
 * Plain value types with exact floating-point equality and half-open rectangles, so adjoining
 * rectangles share an edge but no point.
 */
#pragma once
// Points, sizes, rectangles, insets and colours (in points), shared by the painter and the view tree.

#include <cstdint>

namespace platform::geometry {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not: with x = 0
  // and width = 10, 0 is inside and 10 is outside.
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  bool intersects(const Rect& o) const;
  Rect intersection(const Rect& o) const;
  Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
  // Channels are 0 to 255 here but 0 to 1 in the fields, so 51 becomes 0.2; alpha is passed
  // through and nothing is clamped.
  static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  bool isClear() const { return a <= 0; }
};

}  // namespace platform::geometry
