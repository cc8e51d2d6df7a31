/*
 * Draws the bars, bar buttons, button grounds and linen tile of the app's navigation.
 * drawNavButton lays down the button shape in a green that depends on the active state, then hands
 * its centre to one glyph helper. chevronLeft, cross and tick stroke in whatever colour is
 * current, so white has to be set before they are called; moreDots and family choose white
 * themselves.
 */
#include <cairo.h>

#include <cmath>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;
using platform::geometry::Rect;

namespace {

// The button shape inside a 55 × 44 bar button picture.
const Rect kButton{9, 7, 37, 30};

// Back button: a pill with its left end drawn to a point.
void backShape(cairo_t* cr, const Rect& r) {
  // With kButton the point sits at (9, 22) and the straight top edge begins at (20, 7).
  const double radius = 5, tip = 11;
  cairo_new_path(cr);
  cairo_move_to(cr, r.x, r.y + r.height / 2);
  cairo_line_to(cr, r.x + tip, r.y);
  // cairo_arc first draws a line from the current point to the arc's start, which supplies the top
  // edge here and the right edge below.
  cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_line_to(cr, r.x + tip, r.maxY());
  cairo_close_path(cr);
}

void chevronLeft(cairo_t* cr, double cx, double cy) {
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, cx + 3, cy - 6);
  cairo_line_to(cr, cx - 3, cy);
  cairo_line_to(cr, cx + 3, cy + 6);
  cairo_stroke(cr);
}

void moreDots(Canvas& c, double cx, double cy) {
  // Three dots 4.4 wide and 8 apart span 20.4, which fits the 37 wide button.
  for (int i = -1; i <= 1; ++i) c.fillEllipse({cx + 8 * i - 2.2, cy - 2.2, 4.4, 4.4}, palette::white());
}

// Two people side by side, the nearer one larger.
void family(Canvas& c, cairo_t* cr, double cx, double cy) {
  // The farther person comes first so that the nearer one is painted over it; their shoulders
  // overlap from cx - 1 to cx + 4.5 and merge into one white silhouette.
  struct Person {
    double x, y, head, shoulders;
  } people[] = {{cx + 5, cy - 1, 3.2, 6}, {cx - 3, cy, 4, 7.5}};
  for (const auto& p : people) {
    c.fillEllipse({p.x - p.head, p.y - 8 - p.head, 2 * p.head, 2 * p.head}, palette::white());
    cairo_new_path(cr);
    // With y growing downwards, π to 2π runs over the top, giving a dome whose flat base lies at
    // p.y + 7.
    cairo_arc(cr, p.x, p.y + 7, p.shoulders, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColor(cr, palette::white());
    cairo_fill(cr);
  }
}

void cross(cairo_t* cr, double cx, double cy) {
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - 5.5, cy - 5.5);
  cairo_line_to(cr, cx + 5.5, cy + 5.5);
  // The second move starts a separate line, so one stroke paints both diagonals.
  cairo_move_to(cr, cx + 5.5, cy - 5.5);
  cairo_line_to(cr, cx - 5.5, cy + 5.5);
  cairo_stroke(cr);
}

void tick(cairo_t* cr, double cx, double cy) {
  cairo_set_line_width(cr, 2.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, cx - 7, cy);
  cairo_line_to(cr, cx - 2, cy + 5);
  cairo_line_to(cr, cx + 7, cy - 5);
  cairo_stroke(cr);
}

}  // namespace

void drawHeader(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::green());
  c.fillRect({0, 0, s.width, 1}, palette::greenLight());
  c.fillRect({0, s.height - 1, s.width, 1}, palette::greenDeeper());
}

// A scene's bar: translucent paper, so the dark title with its white shadow reads on it.
void drawSceneHeader(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, Color::rgb(247, 244, 235, 0.94));
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
}

void drawNavButton(Canvas& c, Size s, NavIcon icon, bool active) {
  cairo_t* cr = c.context();
  const Color fill = active ? palette::greenDeeper() : palette::greenDark();
  // The centre is (27.5, 22), taken from kButton alone; s neither moves nor scales the drawing.
  const double cx = kButton.x + kButton.width / 2, cy = kButton.y + kButton.height / 2;
  // Back has an outline of its own, so it is finished here before the rounded block is filled; its
  // case in the switch below has nothing left to do.
  if (icon == NavIcon::Back) {
    backShape(cr, kButton);
    setColor(cr, fill);
    cairo_fill(cr);
    setColor(cr, palette::white());
    // Shifted 2 to the right because the pointed end takes up the left of the shape.
    chevronLeft(cr, cx + 2, cy);
    return;
  }
  c.fillRoundedRect(kButton, 5, fill);
  setColor(cr, palette::white());
  switch (icon) {
    case NavIcon::More: moreDots(c, cx, cy); break;
    case NavIcon::Family: family(c, cr, cx, cy); break;
    case NavIcon::Close: cross(cr, cx, cy); break;
    case NavIcon::Submit: tick(cr, cx, cy); break;
    case NavIcon::Back: break;
  }
}

void drawNavButtonBackground(Canvas& c, Size s, bool active) {
  c.fillRoundedRect({0, 0, s.width, s.height}, 5, active ? palette::greenDeeper() : palette::greenDark());
  c.strokeRoundedRect({0, 0, s.width, s.height}, 5, Color::rgb(0, 0, 0, 0.12), 1);
}

void drawPlainButtonBackground(Canvas& c, Size s, bool active) {
  c.fillRoundedRect({0, 0, s.width, s.height}, 5, active ? Color::rgb(222, 222, 210) : Color::rgb(248, 248, 242));
  c.strokeRoundedRect({0, 0, s.width, s.height}, 5, Color::rgb(196, 196, 184), 1);
}

// A quiet linen tile: one darker fleck per quarter, offset so the repeat does not show rows.
void drawLightGrayBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::linen());
  // Positions are fixed, so the tile must be at least 14 points each way to show the last fleck.
  const double flecks[][2] = {{1, 2}, {9, 5}, {4, 11}, {13, 13}};
  for (const auto& f : flecks) c.fillRect({f[0], f[1], 1, 1}, palette::linenDark());
}

}  // namespace tavemo::pictures
