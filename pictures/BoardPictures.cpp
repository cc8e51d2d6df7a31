#include <cairo.h>

#include <cmath>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;
using platform::render::Font;
using platform::render::TextAlignment;

namespace {

// One flat ridge across the picture: a band whose top follows a slow wave.
void fillRidge(cairo_t* cr, Size s, double base, double height, double phase, const Color& color) {
  setColor(cr, color);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, s.height);
  for (double x = 0; x <= s.width; x += 4) {
    double y = base - height * (0.6 * std::sin(x / s.width * 2 * M_PI + phase) +
                                0.4 * std::sin(x / s.width * 5 * M_PI + phase * 1.7));
    cairo_line_to(cr, x, y);
  }
  cairo_line_to(cr, s.width, s.height);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

void drawBoardSeparator(Canvas& c, Size s) {
  // A thin slanted stroke between today's and tomorrow's weather, white like the text.
  cairo_t* cr = c.context();
  setColor(cr, Color::rgb(255, 255, 255, 0.55));
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, s.width * 0.65, 3);
  cairo_line_to(cr, s.width * 0.35, s.height - 3);
  cairo_stroke(cr);
}

void drawBoardBackground(Canvas& c, Size s) {
  // Built-in backdrop of the strip until a solar-term picture arrives: a dusk-green sky
  // over layered hills, dark enough for white text.
  cairo_t* cr = c.context();
  c.fillRect({0, 0, s.width, s.height}, Color::rgb(74, 104, 62));
  c.fillRect({0, 0, s.width, s.height * 0.38}, Color::rgb(92, 124, 76));
  c.fillEllipse({s.width * 0.68, s.height * 0.18, 46, 46}, Color::rgb(214, 222, 170, 0.55));
  fillRidge(cr, s, s.height * 0.52, 18, 0.4, Color::rgb(84, 114, 68));
  fillRidge(cr, s, s.height * 0.66, 14, 2.1, Color::rgb(66, 94, 50));
  fillRidge(cr, s, s.height * 0.80, 10, 4.0, Color::rgb(58, 82, 42));
  c.fillRect({0, s.height * 0.9, s.width, s.height * 0.1}, Color::rgb(48, 68, 36));
}

void drawDetailRowBorder(Canvas& c, Size s, bool active) {
  // Three rows, stretched by the middle one: a light top edge, the fill, a grey rule.
  c.fillRect({0, 0, s.width, 1}, active ? palette::greenLight() : palette::white());
  c.fillRect({0, 1, s.width, s.height - 2}, active ? palette::greenPale() : palette::paper());
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
}

void drawDetailSectionGround(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, 1}, Color::rgb(250, 250, 248));
  c.fillRect({0, 1, s.width, s.height - 2}, palette::linen());
  c.fillRect({0, s.height - 1, s.width, 1}, Color::rgb(208, 207, 198));
}

void drawSetupWeatherInfo(Canvas& c, Size s) {
  // Tells that a member's weather needs a city: a pin and a short line on a dark pill.
  cairo_t* cr = c.context();
  c.fillRoundedRect({1, 8, s.width - 2, s.height - 16}, (s.height - 16) / 2, Color::rgb(20, 30, 16, 0.45));
  const double px = 14, py = s.height / 2;
  setColor(cr, palette::white());
  cairo_new_path(cr);
  cairo_arc(cr, px, py - 3, 5, M_PI, 2 * M_PI);
  cairo_line_to(cr, px, py + 7);
  cairo_close_path(cr);
  cairo_fill(cr);
  c.fillEllipse({px - 2, py - 5, 4, 4}, Color::rgb(20, 30, 16, 0.8));
  c.drawText("设置城市", {24, py - 8, s.width - 28, 16}, Font::boldSystemFontOfSize(12), palette::white(),
             TextAlignment::Left);
}

}  // namespace tavemo::pictures
