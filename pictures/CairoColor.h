#pragma once
// The pictures' one colour type, platform::geometry::Color, on a Cairo context.

#include <cairo.h>

#include <cstdint>

#include "platform/geometry/Geometry.h"

namespace tavemo::pictures {

using platform::geometry::Color;

// An opaque colour written 0xRRGGBB.
constexpr Color hexColor(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1};
}

// The colour a fraction `t` of the way from `a` to `b`, alpha included.
Color mix(const Color& a, const Color& b, double t);

// The context's source: `c`, its alpha scaled by `alpha`.
void setColor(cairo_t* cr, const Color& c, double alpha = 1);

}  // namespace tavemo::pictures
