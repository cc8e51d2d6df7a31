/*
 * Draws one weather symbol with cairo from three separate choices: the cloud cover, what falls,
 * and the state of the air. drawWeatherIcon scales the context so that the helpers can use fixed
 * coordinates on the grid, then paints the three layers in that order, so a later layer lies over
 * an earlier one. The helpers share that one context and change its colour, line width and line
 * cap as they go; the save and restore around them keep those changes from the caller.
 */
#include <cairo.h>

#include <cmath>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;

namespace {

Color sun() { return Color::rgb(245, 180, 40); }
Color moon() { return Color::rgb(238, 214, 120); }
Color cloud(bool dark) { return dark ? Color::rgb(132, 142, 156) : Color::rgb(214, 222, 232); }
Color water() { return Color::rgb(72, 144, 214); }
Color ice() { return Color::rgb(150, 200, 236); }
Color bolt() { return Color::rgb(250, 200, 30); }
Color haze() { return Color::rgb(176, 170, 150); }

// Everything is drawn on a 60-point grid and scaled to the picture's size.
void sunAt(Canvas& c, double cx, double cy, double r, bool hot) {
  cairo_t* cr = c.context();
  setColor(cr, hot ? Color::rgb(238, 120, 40) : sun());
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The eight rays stand 45 degrees apart; with r = 12 they run from 15 to 20 units from the
  // centre, clear of the disc.
  for (int i = 0; i < 8; ++i) {
    double a = i * M_PI / 4;
    cairo_move_to(cr, cx + std::cos(a) * (r + 3), cy + std::sin(a) * (r + 3));
    cairo_line_to(cr, cx + std::cos(a) * (r + 8), cy + std::sin(a) * (r + 8));
  }
  cairo_stroke(cr);
  c.fillEllipse({cx - r, cy - r, 2 * r, 2 * r}, hot ? Color::rgb(238, 120, 40) : sun());
}

void moonAt(Canvas& c, double cx, double cy, double r) {
  cairo_t* cr = c.context();
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // Without a new sub-path cairo_arc would draw a line from the end of the first circle to the
  // start of the second.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + r * 0.55, cy - r * 0.35, r * 0.85, 0, 2 * M_PI);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  setColor(cr, moon());
  cairo_fill(cr);
  // The fill rule is context state, so it goes back to cairo's default before later fills such as
  // the bolt's.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void cloudAt(Canvas& c, double x, double y, double w, bool dark) {
  const Color color = cloud(dark);
  const double h = w * 0.42;
  // The flat base takes the lower 55 percent of h, with corners of about half its height. For w =
  // 44 and y = 14, h is 18.48 and the base runs from about 22.3 to 32.5.
  c.fillRoundedRect({x, y + h * 0.45, w, h * 0.55}, h * 0.27, color);
  c.fillEllipse({x + w * 0.12, y + h * 0.1, w * 0.42, w * 0.42 * 0.9}, color);
  c.fillEllipse({x + w * 0.38, y - h * 0.15, w * 0.5, w * 0.5 * 0.9}, color);
}

void drops(Canvas& c, int count, const Color& color, double y) {
  cairo_t* cr = c.context();
  setColor(cr, color);
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    // The row stays centred on x = 30 for any count: three drops stand at 20, 30 and 40, two at 25
    // and 35.
    double x = 30 - (count - 1) * 5 + i * 10;
    cairo_move_to(cr, x + 2, y);
    cairo_line_to(cr, x - 2, y + 9);
  }
  cairo_stroke(cr);
}

void flakes(Canvas& c, int count, double y) {
  cairo_t* cr = c.context();
  setColor(cr, ice());
  cairo_set_line_width(cr, 1.8);
  for (int i = 0; i < count; ++i) {
    // Flakes are 12 units apart around x = 30 and the odd ones hang 3 lower, so of three at 18, 30
    // and 42 the middle one is lowered.
    double x = 30 - (count - 1) * 6 + i * 12, cy = y + 5 + (i % 2) * 3;
    for (int k = 0; k < 3; ++k) {
      double a = k * M_PI / 3;
      cairo_move_to(cr, x - std::cos(a) * 4.5, cy - std::sin(a) * 4.5);
      cairo_line_to(cr, x + std::cos(a) * 4.5, cy + std::sin(a) * 4.5);
    }
  }
  cairo_stroke(cr);
}

void boltAt(Canvas& c, double x, double y) {
  cairo_t* cr = c.context();
  cairo_move_to(cr, x + 4, y);
  cairo_line_to(cr, x - 4, y + 11);
  cairo_line_to(cr, x + 1, y + 11);
  cairo_line_to(cr, x - 3, y + 21);
  cairo_line_to(cr, x + 7, y + 8);
  cairo_line_to(cr, x + 2, y + 8);
  cairo_line_to(cr, x + 6, y);
  cairo_close_path(cr);
  setColor(cr, bolt());
  cairo_fill(cr);
}

void lines(Canvas& c, const Color& color, double y, int count, bool wavy) {
  cairo_t* cr = c.context();
  setColor(cr, color);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    // Odd lines are drawn in by 6 at both ends, so the lines alternate between 10 to 50 and 16 to
    // 44.
    double ly = y + i * 8, indent = (i % 2) * 6;
    cairo_move_to(cr, 10 + indent, ly);
    if (wavy)
      cairo_curve_to(cr, 22, ly - 5, 34, ly + 5, 50 - indent, ly - 2);
    else
      cairo_line_to(cr, 50 - indent, ly);
  }
  cairo_stroke(cr);
}

void wind(Canvas& c, double y) {
  cairo_t* cr = c.context();
  setColor(cr, Color::rgb(120, 170, 190));
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    double ly = y + i * 7, end = 44 - i * 6;
    cairo_move_to(cr, 8, ly);
    cairo_line_to(cr, end, ly);
    // The y axis points down, so the angle pi / 2 is the lowest point of the circle, which is
    // exactly the line's end, and the arc joins it without a gap. The end angle comes to 3 pi / 2,
    // half a turn later.
    cairo_arc(cr, end, ly - 3.5, 3.5, M_PI / 2, -M_PI / 2 * 1.0 + 2 * M_PI);
  }
  cairo_stroke(cr);
}

void hail(Canvas& c, double y) {
  for (int i = 0; i < 3; ++i) c.fillEllipse({19 + i * 9.0, y + (i % 2) * 4, 6, 6}, ice());
}

void tornado(Canvas& c) {
  cairo_t* cr = c.context();
  setColor(cr, Color::rgb(128, 136, 148));
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 6; ++i) {
    // Each bar loses 3.2 on either side, from a half width of 20 at the top to 4 at the sixth,
    // while it sways 2 units left or right and drifts slowly to the right.
    double half = 20 - i * 3.2, x = 30 + (i % 2 ? 2 : -2) + i * 0.8;
    cairo_move_to(cr, x - half, 10 + i * 7.5);
    cairo_line_to(cr, x + half, 10 + i * 7.5);
  }
  cairo_stroke(cr);
}

}  // namespace

void drawWeatherIcon(Canvas& c, Size s, WeatherIcon icon) {
  cairo_t* cr = c.context();
  cairo_save(cr);
  cairo_scale(cr, s.width / 60.0, s.height / 60.0);
  const bool night = icon.sky == WeatherSky::Night;
  const bool day = icon.sky == WeatherSky::Day || icon.sky == WeatherSky::HotDay;
  // The cloud sits higher when something falls or the sky is overcast, to leave room underneath. A
  // cloud 44 wide placed at 14 ends near 32.5, above the 38 where drops and flakes start; placed
  // at 24 it would reach 42.5.
  const double cloudTop = icon.fall == WeatherFall::None && icon.cover != WeatherCover::Overcast ? 24 : 14;
  switch (icon.cover) {
    case WeatherCover::Clear:
      if (day) sunAt(c, 30, 30, 12, icon.sky == WeatherSky::HotDay);
      if (night) moonAt(c, 30, 30, 15);
      break;
    case WeatherCover::Partly:
    case WeatherCover::Mostly:
      if (day) sunAt(c, icon.cover == WeatherCover::Partly ? 22 : 20, 21, icon.cover == WeatherCover::Partly ? 10 : 8, false);
      if (night) moonAt(c, 21, 20, 11);
      cloudAt(c, icon.cover == WeatherCover::Partly ? 18 : 10, cloudTop, icon.cover == WeatherCover::Partly ? 36 : 44,
              false);
      break;
    case WeatherCover::Overcast:
      if (night) moonAt(c, 18, 16, 9);
      // An overcast cloud is dark for every fall except light rain and light snow; with no fall it
      // stays light.
      cloudAt(c, 8, cloudTop, 44, icon.fall != WeatherFall::None && icon.fall != WeatherFall::LightRain &&
                                      icon.fall != WeatherFall::LightSnow);
      break;
    case WeatherCover::None:
      break;
  }
  const double below = 38;
  switch (icon.fall) {
    case WeatherFall::None: break;
    case WeatherFall::LightRain: drops(c, 2, water(), below); break;
    case WeatherFall::Rain: drops(c, 3, water(), below); break;
    case WeatherFall::HeavyRain: drops(c, 4, water(), below); break;
    case WeatherFall::IcyRain: drops(c, 2, water(), below), flakes(c, 1, below + 4); break;
    case WeatherFall::HeavyIcyRain: drops(c, 3, water(), below), hail(c, below + 9); break;
    case WeatherFall::LightSnow: flakes(c, 2, below); break;
    case WeatherFall::Snow: flakes(c, 3, below); break;
    case WeatherFall::HeavySnow: flakes(c, 4, below); break;
    case WeatherFall::SnowRain: drops(c, 2, water(), below), flakes(c, 1, below + 1); break;
    case WeatherFall::Hail: hail(c, below + 2); break;
    case WeatherFall::Storm: drops(c, 2, water(), below), boltAt(c, 31, below - 2); break;
    case WeatherFall::Lightning: boltAt(c, 29, below - 4); break;
  }
  switch (icon.air) {
    case WeatherAir::None: break;
    case WeatherAir::Fog: lines(c, haze(), 22, 4, false); break;
    case WeatherAir::Haze: sunAt(c, 30, 22, 8, false), lines(c, haze(), 36, 3, false); break;
    case WeatherAir::Dust: lines(c, Color::rgb(196, 160, 96), 22, 4, true); break;
    case WeatherAir::Smoke: lines(c, Color::rgb(140, 136, 130), 20, 4, true); break;
    // With no cover the picture is otherwise free at the top, so the gusts start at 22 instead of
    // 46.
    case WeatherAir::Wind: wind(c, icon.cover == WeatherCover::None ? 22 : 46); break;
    case WeatherAir::Frigid: {
      c.fillRoundedRect({26, 8, 8, 34}, 4, Color::rgb(226, 236, 244));
      c.fillEllipse({21, 36, 18, 18}, ice());
      c.fillRect({28, 24, 4, 16}, ice());
      flakes(c, 1, 12);
      break;
    }
    case WeatherAir::Tornado: tornado(c); break;
  }
  cairo_restore(cr);
}

}  // namespace tavemo::pictures
