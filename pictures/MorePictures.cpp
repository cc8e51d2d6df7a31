#include <cairo.h>

#include <cmath>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;
using platform::geometry::Rect;
using platform::render::Font;
using platform::render::TextAlignment;

namespace {

// The rounded tile every menu icon stands on.
void tile(Canvas& c, Size s, const Color& color) { c.fillRoundedRect({1, 1, s.width - 2, s.height - 2}, 5, color); }

void star(cairo_t* cr, double cx, double cy, double outer, double inner) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double a = -M_PI / 2 + i * M_PI / 5;
    if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

}  // namespace

// A white star on the app's green: rate the app.
void drawReviewIcon(Canvas& c, Size s) {
  tile(c, s, palette::green());
  cairo_t* cr = c.context();
  star(cr, s.width / 2, s.height / 2 + s.height * 0.03, s.width * 0.36, s.width * 0.15);
  setColor(cr, palette::white());
  cairo_fill(cr);
}

// A speech bubble with three dots on warm orange: recommend the app by text message.
void drawShareIcon(Canvas& c, Size s) {
  tile(c, s, Color::rgb(232, 150, 60));
  cairo_t* cr = c.context();
  const double w = s.width, h = s.height;
  const Rect bubble{w * 0.16, h * 0.2, w * 0.68, h * 0.46};
  c.fillRoundedRect(bubble, h * 0.12, palette::white());
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.3, bubble.y + bubble.height - 0.5);
  cairo_line_to(cr, w * 0.26, h * 0.82);
  cairo_line_to(cr, w * 0.48, bubble.y + bubble.height - 0.5);
  cairo_close_path(cr);
  setColor(cr, palette::white());
  cairo_fill(cr);
  const Color dot = Color::rgb(232, 150, 60);
  for (int i = -1; i <= 1; ++i) {
    const double d = w * 0.1;
    c.fillEllipse({w / 2 + i * w * 0.17 - d / 2, bubble.y + bubble.height / 2 - d / 2, d, d}, dot);
  }
}

// A note with written lines and a pencil on calm blue: feedback.
void drawFeedbackIcon(Canvas& c, Size s) {
  const Color blue = Color::rgb(86, 136, 190);
  tile(c, s, blue);
  cairo_t* cr = c.context();
  const double w = s.width, h = s.height;
  const Rect note{w * 0.2, h * 0.16, w * 0.5, h * 0.66};
  c.fillRoundedRect(note, 1.5, palette::white());
  for (int i = 0; i < 3; ++i) c.fillRect({note.x + w * 0.07, note.y + h * (0.14 + 0.15 * i), w * 0.3, h * 0.05}, blue);
  // The pencil, leaning over the note's corner.
  cairo_save(cr);
  cairo_translate(cr, w * 0.68, h * 0.6);
  cairo_rotate(cr, M_PI / 4);
  const double pw = w * 0.12, pl = h * 0.46;
  c.fillRect({-pw / 2, -pl / 2, pw, pl * 0.8}, Color::rgb(246, 200, 80));
  cairo_new_path(cr);
  cairo_move_to(cr, -pw / 2, pl * 0.3);
  cairo_line_to(cr, pw / 2, pl * 0.3);
  cairo_line_to(cr, 0, pl / 2);
  cairo_close_path(cr);
  setColor(cr, palette::paper());
  cairo_fill(cr);
  cairo_restore(cr);
}

// The menu's footer: a leaf and the maker's line, quiet grey on the light list.
void drawPoweredBy(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  const double cx = 22, cy = s.height / 2;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.6);
  const double l = s.height * 0.6;
  cairo_move_to(cr, -l / 2, 0);
  cairo_curve_to(cr, -l / 4, -l / 3, l / 4, -l / 3, l / 2, 0);
  cairo_curve_to(cr, l / 4, l / 3, -l / 4, l / 3, -l / 2, 0);
  setColor(cr, palette::greenLight());
  cairo_fill(cr);
  cairo_restore(cr);
  c.drawText("安和记  用心陪伴每一天", {36, (s.height - 17) / 2, s.width - 38, 17}, Font::named("Helvetica Neue", 12),
             palette::inkSoft(), TextAlignment::Left);
}

}  // namespace tavemo::pictures
