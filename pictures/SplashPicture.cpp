#include <cairo.h>

#include <cmath>

#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::render::Font;
using platform::render::TextAlignment;

namespace {

// A leaf: two arcs meeting at the tips, tilted, with its middle vein.
void leaf(cairo_t* cr, double cx, double cy, double length, double width) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -M_PI / 4);
  const double h = length / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, -h, 0);
  cairo_curve_to(cr, -h / 2, -width, h / 2, -width, h, 0);
  cairo_curve_to(cr, h / 2, width, -h / 2, width, -h, 0);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 137 / 255.0, 173 / 255.0, 50 / 255.0);
  cairo_set_line_width(cr, 1.6);
  cairo_move_to(cr, -h * 0.75, 0);
  cairo_line_to(cr, h * 0.8, 0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// The launch picture. Its top 20 points sit under the status bar, so the design centres lower.
void drawSplash(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::paper());
  const double cx = s.width / 2, cy = 200;
  c.fillEllipse({cx - 48, cy - 48, 96, 96}, palette::greenPale());
  c.fillEllipse({cx - 40, cy - 40, 80, 80}, palette::green());
  leaf(c.context(), cx, cy, 50, 17);

  c.drawText("安和记", {0, 272, s.width, 44}, Font::named("Arial-BoldMT", 30), palette::ink(), TextAlignment::Center);
  c.drawText("九种体质 · 每日宜忌 · 饮食调养", {0, 322, s.width, 24}, Font::named("Helvetica Neue", 14),
             palette::inkSoft(), TextAlignment::Center);

  // Nine dots for the nine constitutions.
  const double gap = 16, y = 430;
  for (int i = 0; i < 9; ++i) c.fillEllipse({cx + (i - 4) * gap - 3, y - 3, 6, 6}, palette::constitution(i));
}

}  // namespace tavemo::pictures
