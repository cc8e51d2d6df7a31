#pragma once
// Flat shapes for the server's generated pictures, in points on a Cairo context that the caller
// has scaled to its pixel density.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pictures/CairoColor.h"

namespace tavemo::pictures::art {

// Deterministic numbers, so both densities and every build draw the same picture.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  double next();  // in [0, 1)
  double between(double low, double high) { return low + (high - low) * next(); }

 private:
  std::uint32_t state_;
};

using Point = std::pair<double, double>;
using Points = std::vector<Point>;

constexpr double kSide = 320;  // the picture is kSide × kSide points

// Backgrounds.
void verticalGradient(cairo_t* cr, double top, double bottom, Color from, Color to);
// A line of hills between baseY - height and baseY, closed along the bottom edge: as a path, or filled.
void ridgePath(cairo_t* cr, Dice& dice, double baseY, double height, double roughness = 1);
void ridge(cairo_t* cr, Dice& dice, double baseY, double height, Color color, double alpha = 1, double roughness = 1);
void mist(cairo_t* cr, double y, double thickness, Color color, double alpha);
void fillBelow(cairo_t* cr, double top, Color atTop, Color atBottom);  // land or water down to the bottom edge
void ripples(cairo_t* cr, Dice& dice, int count, double top, double bottom, Color color, double alpha);

// Sky.
void glow(cairo_t* cr, double x, double y, double radius, Color color, double alpha);
void disc(cairo_t* cr, double x, double y, double radius, Color color, double alpha = 1);
void crescent(cairo_t* cr, double x, double y, double radius, double angle, Color color);
void cloud(cairo_t* cr, double x, double y, double width, Color color, double alpha = 1);
void stars(cairo_t* cr, Dice& dice, int count, double bottom, double alpha);
void bird(cairo_t* cr, double x, double y, double span, Color color);

// Weather.
void rain(cairo_t* cr, Dice& dice, int count, double slant, double length, double alpha);
void snow(cairo_t* cr, Dice& dice, int count, double smallest, double largest, double alpha);
void sparkle(cairo_t* cr, double x, double y, double size, Color color, double alpha);

// The height of a polyline at x, or of its first point where it does not reach x.
double heightOn(const Points& line, double x);

// Plants.
void taperedStroke(cairo_t* cr, const Points& points, double startWidth, double endWidth, Color color);
void leaf(cairo_t* cr, double x, double y, double length, double angle, Color color, double alpha = 1);
void blade(cairo_t* cr, double x, double baseY, double height, double lean, double width, Color color);
void blossom(cairo_t* cr, double x, double y, double radius, double turn, Color petal, Color heart);
void tree(cairo_t* cr, Dice& dice, double x, double y, double angle, double length, double width, int depth, Color color);

// Text in the CJK face, `size` pixels high, with its top-left at (x, y) and no wider than `width`.
void label(cairo_t* cr, const std::string& text, double x, double y, double width, double size, bool bold, Color c);

}  // namespace tavemo::pictures::art
