/*
 * Blends colours channel by channel without clamping the fraction, and passes them to Cairo with
 * alpha scaled separately from colour.
 */
#include "pictures/CairoColor.h"

namespace tavemo::pictures {

Color mix(const Color& a, const Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void setColor(cairo_t* cr, const Color& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha); }

}  // namespace tavemo::pictures
