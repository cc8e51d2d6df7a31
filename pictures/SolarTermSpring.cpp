/*
 * Paints the six spring scenes by layering flat shapes from the back forward: light and far land
 * first, then water or near land, then plants, birds or rain. Later calls cover earlier ones, so
 * the order of calls is the depth of the picture. The scenes share one source of variation, the
 * dice carried in the scene, which both the scene code and the helpers draw from. Adding, dropping
 * or moving a draw therefore shifts the shapes that come after it in that scene.
 */
#include <cmath>

#include "pictures/SolarTermMotifs.h"

namespace tavemo::pictures::art {

namespace {

// A point of the quadratic curve from a through control b to c.
Point along(const Point& a, const Point& b, const Point& c, double t) {
  // The weights u*u, 2ut and t*t add up to 1, so t = 0 gives a, t = 1 gives c, and t = 0.5 gives a
  // quarter of a, half of b and a quarter of c. The curve is pulled towards b but does not in
  // general pass through it.
  double u = 1 - t;
  return {u * u * a.first + 2 * u * t * b.first + t * t * c.first,
          u * u * a.second + 2 * u * t * b.second + t * t * c.second};
}

// A seedling: a short stem and two leaves.
void sprout(cairo_t* cr, double x, double y, double size, Color stem, Color leafColor) {
  taperedStroke(cr, {{x, y}, {x + size * 0.1, y - size}}, size * 0.16, size * 0.1, stem);
  // Both leaves start from the top of the stem. Their angles nearly mirror each other about the
  // vertical, since pi - 0.55 is about 2.59.
  leaf(cr, x + size * 0.1, y - size, size * 0.9, -2.5, leafColor);
  leaf(cr, x + size * 0.1, y - size, size * 0.8, -0.55, leafColor);
}

// A tuft of three young blades.
void tuft(cairo_t* cr, double x, double y, double size, Color color) {
  // The outer blades are shorter and lean opposite ways, so the tuft fans out around the taller
  // middle one.
  blade(cr, x - size * 0.25, y, size * 0.8, -size * 0.35, size * 0.18, color);
  blade(cr, x, y, size, size * 0.08, size * 0.2, color);
  blade(cr, x + size * 0.25, y, size * 0.75, size * 0.4, size * 0.18, color);
}

}  // namespace

// 立春: willow strands in bud hanging over a pale dawn.
void willowBuds(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 120, 176, 80, s.colors.light, 0.35);
  disc(cr, 120, 176, 11, s.colors.light, 0.85);
  ridge(cr, s.dice, 192, 38, s.colors.far, 1, 0.6);
  mist(cr, 190, 14, s.colors.skyBottom, 0.5);
  ridge(cr, s.dice, 218, 22, s.colors.near);
  const Points bough{{316, -8}, {300, 26}, {280, 52}, {250, 66}, {220, 70}, {196, 66}};
  taperedStroke(cr, bough, 6, 1.6, s.colors.ink);
  // Strands start between x 286 and 206, inside the bough's span of 196 to 316, so heightOn has a
  // stretch of bough to measure. Steps of 5 to 9 points give 9 to 16 strands.
  for (double x = 286; x > 206; x -= s.dice.between(5, 9)) {
    double y0 = heightOn(bough, x);
    double length = s.dice.between(100, 185);
    double sway = s.dice.between(-14, 6);
    Point a{x, y0}, b{x + sway, y0 + length * 0.5}, c{x - 6 + s.dice.between(-6, 6), y0 + length};
    Points strand;
    // The slack in 1.001 keeps the last point, near t = 1, however the repeated sum of 0.1 rounds.
    for (double t = 0; t <= 1.001; t += 0.1) strand.push_back(along(a, b, c, t));
    taperedStroke(cr, strand, 1.0, 0.6, mix(s.colors.ink, s.colors.accent, 0.35));
    double side = 1;  // buds alternate along the strand
    // The control point lies at half the strand's height, so y falls evenly with t: buds on a
    // strand 100 long sit 5.5 points apart in height.
    for (double t = 0.08; t < 1; t += 0.055, side = -side) {
      auto [bx, by] = along(a, b, c, t);
      leaf(cr, bx, by, 3.6 + 1.8 * t, M_PI / 2 + side * 0.5, s.colors.accent, 0.95);
    }
  }
}

// 雨水: light rain over a still river below misty hills.
void lightRain(Scene& s) {
  cairo_t* cr = s.cr;
  for (int i = 0; i < 2; ++i) mist(cr, 70 + i * 46 + s.dice.between(-6, 6), 26, s.colors.light, 0.1);
  ridge(cr, s.dice, 178, 48, s.colors.far, 1, 0.7);
  mist(cr, 178, 20, s.colors.skyBottom, 0.55);
  ridge(cr, s.dice, 198, 22, s.colors.near);
  fillBelow(cr, 204, mix(s.colors.skyBottom, s.colors.far, 0.4), mix(s.colors.near, s.colors.ink, 0.5));
  ripples(cr, s.dice, 26, 206, 320, s.colors.light, 0.3);
  cairo_set_line_width(cr, 0.7);
  for (int i = 0; i < 18; ++i) {
    double depth = s.dice.next();
    double x = s.dice.between(0, kSide), y = 210 + 110 * depth;
    double rx = 3 + 9 * depth;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The squash applies only while the ring's path is built. Restoring before the stroke keeps
    // the line equally thick all round. At depth 0.5 the ring lies at y 265 and measures 7.5 by
    // 2.1 in radius.
    cairo_scale(cr, rx, rx * 0.28);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, s.colors.light, 0.35);
    cairo_stroke(cr);
  }
  rain(cr, s.dice, 90, 0.18, 12, 0.28);
}

// 惊蛰: the first thunder of spring over waking seedlings.
void springThunder(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 238, 95, 110, s.colors.accent, 0.22);
  const double bolt[][2] = {{262, 40}, {240, 92}, {254, 94}, {228, 150}, {236, 152}, {214, 196},
                            {246, 140}, {236, 138}, {262, 90}, {250, 88}, {272, 40}};
  // The bolt is one closed outline, down one side to the tip at (214, 196) and back up the other.
  // With the path emptied first, the first line_to acts as a move_to. It is painted before the
  // clouds and hills so that they can cover its ends.
  cairo_new_path(cr);
  for (const auto& p : bolt) cairo_line_to(cr, p[0], p[1]);
  cairo_close_path(cr);
  setColor(cr, s.colors.accent, 0.92);
  cairo_fill(cr);
  for (int layer = 0; layer < 3; ++layer) {
    Color shade = mix(s.colors.skyTop, s.colors.light, 0.12 + 0.1 * layer);
    for (int i = 0; i < 4; ++i)
      cloud(cr, -60 + i * 100 + s.dice.between(-20, 20), 40 + layer * 14 + s.dice.between(-6, 6),
            s.dice.between(110, 150), shade, 0.9);
  }
  ridge(cr, s.dice, 190, 30, s.colors.far, 1, 0.8);
  ridge(cr, s.dice, 212, 16, s.colors.near);
  for (int i = 0; i < 16; ++i) {
    double x = s.dice.between(150, 315), y = s.dice.between(222, 300);
    // Seedlings grow with nearness: size 6 at y 222, about 12 at y 300.
    sprout(cr, x, y, 6 + (y - 222) * 0.08, s.colors.ink, s.colors.light);
  }
  rain(cr, s.dice, 70, 0.22, 12, 0.22);
}

// 春分: peach blossom and swallows under an even, mid-height sun.
void equinoxBlossom(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 150, 158, 70, s.colors.light, 0.35);
  disc(cr, 150, 158, 15, s.colors.light, 0.9);
  ridge(cr, s.dice, 192, 34, s.colors.far, 1, 0.7);
  mist(cr, 192, 12, s.colors.skyBottom, 0.4);
  ridge(cr, s.dice, 214, 22, s.colors.near);
  Points bough{{296, -8}, {282, 34}, {266, 70}, {240, 100}, {208, 116}, {178, 120}};
  // The twig starts on the bough, which at x 252 is at 70 + 30 * 14 / 26, about 86. The flowers
  // and buds below are also placed by hand along these lines, so moving a bough point means moving
  // them too.
  Points twig{{252, 86}, {270, 108}, {276, 132}};
  taperedStroke(cr, bough, 6, 1.6, s.colors.ink);
  taperedStroke(cr, twig, 2.6, 1.2, s.colors.ink);
  const double flowers[][3] = {{272, 54, 7}, {264, 76, 8}, {248, 94, 7.5}, {228, 106, 7},
                               {206, 114, 6.5}, {262, 104, 7}, {274, 126, 6}, {186, 120, 5.5}};
  Color pale = mix(s.colors.accent, Color{1, 1, 1}, 0.45);
  for (const auto& f : flowers) blossom(cr, f[0], f[1], f[2], s.dice.between(0, 1.2), s.colors.accent, pale);
  const Points buds{{176, 118}, {218, 114}, {276, 136}, {256, 86}};
  for (const auto& [x, y] : buds) disc(cr, x, y, 2.6, s.colors.accent);
  for (int i = 0; i < 6; ++i)
    leaf(cr, s.dice.between(180, 280), s.dice.between(100, 190), 4, s.dice.between(0, 6.28), s.colors.accent, 0.8);
  bird(cr, 96, 70, 15, s.colors.ink);
  bird(cr, 124, 84, 10, s.colors.ink);
}

// 清明: layer on layer of green hills in mist and drizzle.
void mistyHills(Scene& s) {
  cairo_t* cr = s.cr;
  for (int i = 0; i < 5; ++i) {
    double t = (i + 1) / 5.0;
    ridge(cr, s.dice, 132 + i * 22, 44 - i * 4, mix(mix(s.colors.skyBottom, s.colors.far, 0.5), s.colors.near, t),
          1, 0.9);
    // Each veil goes on after its own ridge and before the next, so it softens only what is
    // already behind. It thins from 0.45 to 0.21 as the hills come closer.
    mist(cr, 140 + i * 22, 12, s.colors.skyBottom, 0.45 - i * 0.06);
  }
  for (int i = 0; i < 3; ++i) bird(cr, 196 + i * 16, 72 + (i % 2) * 8, 8, s.colors.ink);
  rain(cr, s.dice, 110, 0.06, 8, 0.24);
}

// 谷雨: rain on rows of young grain.
void rainOnGrain(Scene& s) {
  cairo_t* cr = s.cr;
  ridge(cr, s.dice, 180, 32, s.colors.far, 1, 0.7);
  mist(cr, 182, 14, s.colors.skyBottom, 0.5);
  fillBelow(cr, 190, s.colors.near, mix(s.colors.near, s.colors.ink, 0.6));
  for (int row = 0; row < 11; ++row) {
    double depth = row / 10.0;
    // The power spreads the rows towards the viewer: the first gap is about 4 points, the last
    // about 19.
    double y = 194 + 128 * std::pow(depth, 1.5);
    double size = 3 + 15 * depth;
    double offset = s.dice.between(0, size * 1.6);
    Color green = mix(s.colors.near, s.colors.accent, 0.45 + 0.4 * depth);
    // The random start at or left of the edge keeps the rows from lining up in columns.
    for (double x = -offset; x < kSide + size; x += size * 2.2) tuft(cr, x, y, size, green);
  }
  rain(cr, s.dice, 170, 0.12, 15, 0.32);
}

}  // namespace tavemo::pictures::art
