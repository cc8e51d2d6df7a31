/*
 * Draws small interface pictures onto a Canvas, laid out from the Size passed in: a round plus
 * sign, a glossy dot and a set of icons. The first two scale with the shorter side and centre
 * themselves, while the icons keep fixed dimensions about the centre and mix Canvas calls with
 * cairo calls on the same context.
 */
#include <cairo.h>

#include <cmath>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;

void drawAddIcon(Canvas& c, Size s, bool active) {
  const double d = std::min(s.width, s.height);
  c.fillEllipse({(s.width - d) / 2, (s.height - d) / 2, d, d}, active ? palette::white() : palette::green());
  const Color bar = active ? palette::green() : palette::white();
  c.fillRect({s.width / 2 - d * 0.3, s.height / 2 - d * 0.07, d * 0.6, d * 0.14}, bar);
  c.fillRect({s.width / 2 - d * 0.07, s.height / 2 - d * 0.3, d * 0.14, d * 0.6}, bar);
}

void drawTypePoint(Canvas& c, Size s, int type) {
  const double d = std::min(s.width, s.height) - 2;
  // Negative types are white, 0 to 8 come from the palette, and 9 upwards share one grey.
  const Color fill = type < 0 ? palette::white() : type >= 9 ? Color::rgb(190, 190, 186) : palette::constitution(type);
  c.fillEllipse({(s.width - d) / 2, (s.height - d) / 2, d, d}, fill);
  c.fillEllipse({(s.width - d) / 2 + d * 0.22, (s.height - d) / 2 + d * 0.18, d * 0.3, d * 0.24},
                Color::rgb(255, 255, 255, type < 0 ? 0 : 0.45));
}

void drawFamilyIcon(Canvas& c, Size s, FamilyIcon icon, bool active) {
  cairo_t* cr = c.context();
  const Color ink = active ? palette::white() : palette::greenDark();
  const double cx = s.width / 2, cy = s.height / 2;
  setColor(cr, ink);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  switch (icon) {
    case FamilyIcon::Disease:  // a cross in a rounded square
      c.strokeRoundedRect({cx - 9, cy - 9, 18, 18}, 4, ink, 2);
      c.fillRect({cx - 5.5, cy - 1.5, 11, 3}, ink);
      c.fillRect({cx - 1.5, cy - 5.5, 3, 11}, ink);
      break;
    case FamilyIcon::Profile:  // a head and shoulders
      c.fillEllipse({cx - 4.5, cy - 9, 9, 9}, ink);
      cairo_new_path(cr);
      // With y growing downwards, the sweep from half a turn to a full turn is the upper half, so
      // closing it gives shoulders with a flat base at cy + 9.
      cairo_arc(cr, cx, cy + 9, 8.5, M_PI, 2 * M_PI);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
    case FamilyIcon::Retest:  // a circular arrow
      cairo_new_path(cr);
      // Runs from -63 to 261 degrees, leaving a 36 degree gap near the top; the arrowhead covers
      // the end at -63.
      cairo_arc(cr, cx, cy, 7.5, -M_PI * 0.35, M_PI * 1.45);
      cairo_stroke(cr);
      cairo_move_to(cr, cx + 8.5, cy - 10);
      cairo_line_to(cr, cx + 9, cy - 3);
      cairo_line_to(cr, cx + 2.5, cy - 5);
      cairo_close_path(cr);
      cairo_fill(cr);
      break;
  }
}

}  // namespace tavemo::pictures
