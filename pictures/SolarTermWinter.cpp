/*
 * Paints the six winter scenes from the back forward, most of them on snow-capped hills with a
 * flat ground or lake laid over the foot. Falling snow, where there is any, comes last so that it
 * passes in front of the trees. Hills, flakes and cracks draw on the scene's shared dice, so their
 * order of drawing shapes the result, while two scenes give their trees separate dice with a fixed
 * seed.
 */
#include <cmath>

#include "pictures/SolarTermMotifs.h"

namespace tavemo::pictures::art {

namespace {

// Hills whose upper part, above a ragged snow line, lies white.
void snowCappedRidge(Scene& s, double baseY, double height, Color snowColor, Color landColor) {
  cairo_t* cr = s.cr;
  cairo_save(cr);
  // The path is built once and used for both the land and the clip. A second call would draw new
  // numbers from the dice and give hills of another shape, and the snow would no longer fit them.
  ridgePath(cr, s.dice, baseY, height, 0.9);
  setColor(cr, landColor);
  cairo_fill_preserve(cr);
  // Limits the snow to the hill, so the shape below can reach up to y 0 without whitening the sky.
  // The closing restore lifts the clip again; without it, the rest of the scene would be confined
  // to this ridge.
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, -4, 0);
  double ragged = 2.2;  // the line dips and rises by turns
  // The snow line lies at 0.58 of the height above baseY: for base 176 and height 46, near y 149.
  // Switching between 2.2 and -1.2 makes it a zigzag, and the sine adds a slow swell.
  for (double x = -4; x <= kSide + 4; x += 5, ragged = ragged > 0 ? -1.2 : 2.2)
    cairo_line_to(cr, x, baseY - height * 0.58 + ragged * s.dice.between(0.5, 1.2) + 2.5 * std::sin(x / 21));
  cairo_line_to(cr, kSide + 4, 0);
  cairo_close_path(cr);
  setColor(cr, snowColor, 0.9);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A pine in tiers, each tier with snow lying along its upper edge.
void snowyPine(cairo_t* cr, double x, double baseY, double height, Color needles, Color snowColor) {
  taperedStroke(cr, {{x, baseY}, {x, baseY - height * 0.2}}, height * 0.05, height * 0.04, needles);
  const int tiers = 4;
  for (int i = 0; i < tiers; ++i) {
    // Each tier is 0.38 of the height tall but starts only 0.2 above the last, so it covers the
    // tip below. At height 100 the lowest spans 12 to 50 points above the foot and the top one 72
    // to 110, so the tree stands 1.1 times its height.
    double bottom = baseY - height * (0.12 + 0.2 * i);
    double top = bottom - height * 0.38;
    double half = height * (0.34 - 0.065 * i);
    cairo_new_path(cr);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x + half, bottom);
    cairo_line_to(cr, x - half, bottom);
    cairo_close_path(cr);
    setColor(cr, needles);
    cairo_fill(cr);
    double t = 0.55;  // how far down the tier the snow reaches
    cairo_new_path(cr);
    cairo_move_to(cr, x, top);
    // The tier's sides are straight, so the same t along width and height lands exactly on the
    // edge. On the lowest tier at height 100, the snow meets the sides 18.7 points out and 20.9
    // below the tip. The two curves between those points make its wavy lower rim.
    cairo_line_to(cr, x + half * t, top + (bottom - top) * t);
    cairo_curve_to(cr, x + half * t * 0.5, top + (bottom - top) * (t - 0.12), x + half * t * 0.2,
                   top + (bottom - top) * (t + 0.06), x, top + (bottom - top) * (t - 0.08));
    cairo_curve_to(cr, x - half * t * 0.3, top + (bottom - top) * (t + 0.05), x - half * t * 0.6,
                   top + (bottom - top) * (t - 0.1), x - half * t, top + (bottom - top) * t);
    cairo_close_path(cr);
    setColor(cr, snowColor, 0.92);
    cairo_fill(cr);
  }
}

// Lay this after the hills and before the trees, so that it covers the slopes but not the trunks.
void snowGround(Scene& s, double top) {
  fillBelow(s.cr, top, s.colors.near, mix(s.colors.near, s.colors.ink, 0.45));
}

}  // namespace

// 立冬: a bare tree against the early winter dusk.
void bareBranches(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 104, 176, 70, s.colors.light, 0.3);
  disc(cr, 104, 176, 11, s.colors.light, 0.7);
  ridge(cr, s.dice, 194, 26, s.colors.far, 1, 0.7);
  ridge(cr, s.dice, 216, 14, s.colors.near);
  // The tree has its own dice, so the numbers the ridges take from the scene do not change its
  // limbs.
  Dice limbs(19);
  tree(cr, limbs, 266, 236, -M_PI / 2 - 0.05, 46, 7, 7, s.colors.ink);
  const double crows[][3] = {{150, 82, 11}, {170, 72, 8}, {132, 96, 7}};
  for (const auto& c : crows) bird(cr, c[0], c[1], c[2], s.colors.ink);
}

// 小雪: the first thin snow settles on the hills.
void lightSnow(Scene& s) {
  cairo_t* cr = s.cr;
  snowCappedRidge(s, 176, 46, s.colors.light, s.colors.far);
  mist(cr, 196, 14, s.colors.skyBottom, 0.45);
  snowGround(s, 214);
  Dice trees(7);
  for (int i = 0; i < 9; ++i) {
    double x = 180 + i * 15 + trees.between(-4, 4), h = trees.between(10, 18);
    // The crown's lowest point is 0.13 h above the ground line and the stem reaches 0.3 h, so they
    // overlap. The stem starts 2 points below the line and looks rooted.
    disc(cr, x, 214 - h * 0.55, h * 0.42, s.colors.ink);
    taperedStroke(cr, {{x, 216}, {x, 214 - h * 0.3}}, 1.4, 1, s.colors.ink);
  }
  snow(cr, s.dice, 80, 0.7, 2.0, 0.85);
}

// 大雪: heavy snow on the pines.
void snowPines(Scene& s) {
  cairo_t* cr = s.cr;
  snowCappedRidge(s, 180, 36, s.colors.light, s.colors.far);
  mist(cr, 200, 16, s.colors.skyBottom, 0.5);
  snowGround(s, 224);
  // Columns are x, foot and height. The pine at 292 has its tip near y 116, being 118 * 1.1 above
  // 246.
  const double pines[][3] = {{214, 240, 60}, {250, 236, 96}, {292, 246, 118}, {176, 232, 34}};
  for (const auto& p : pines) snowyPine(cr, p[0], p[1], p[2], s.colors.ink, s.colors.light);
  snow(cr, s.dice, 180, 0.6, 2.3, 0.8);
}

// 冬至: the longest night, the sun low on the horizon.
void longNight(Scene& s) {
  cairo_t* cr = s.cr;
  stars(cr, s.dice, 130, 180, 0.85);
  mist(cr, 198, 30, s.colors.accent, 0.35);
  glow(cr, 252, 204, 80, s.colors.accent, 0.55);
  disc(cr, 252, 204, 16, s.colors.light);
  // The sun's disc spans y 188 to 220. Painting the ridges over it leaves it half sunk behind the
  // horizon.
  ridge(cr, s.dice, 206, 18, s.colors.far, 1, 0.6);
  ridge(cr, s.dice, 218, 10, s.colors.near);
}

// 小寒: plum flowering on a dark bough in the snow.
void plumInSnow(Scene& s) {
  cairo_t* cr = s.cr;
  snowCappedRidge(s, 192, 26, s.colors.light, s.colors.far);
  snowGround(s, 216);
  const Points bough{{292, -8}, {278, 34}, {262, 76}, {240, 106}, {210, 124}, {184, 124}};
  // The side branches start on the bough: lower at one of its points, upper where the bough passes
  // x 252 at about y 90. Flowers and buds are placed by hand to match, so these tables must change
  // together.
  const Points upper{{252, 90}, {228, 78}, {214, 62}};
  const Points lower{{240, 106}, {256, 138}, {262, 172}};
  taperedStroke(cr, bough, 7, 2, s.colors.ink);
  taperedStroke(cr, upper, 3.2, 1.4, s.colors.ink);
  taperedStroke(cr, lower, 3.2, 1.4, s.colors.ink);
  const double flowers[][3] = {{264, 66, 7}, {254, 90, 7.5}, {234, 108, 7}, {212, 122, 6.5}, {192, 124, 5.5},
                               {228, 78, 6}, {214, 62, 5},  {254, 136, 6.5}, {262, 168, 5.5}, {270, 48, 5}};
  for (const auto& f : flowers) blossom(cr, f[0], f[1], f[2], s.dice.between(0, 1.2), s.colors.accent, Color{0.98, 0.86, 0.55});
  const Points buds{{244, 70}, {200, 128}, {262, 152}, {222, 118}};
  for (const auto& [x, y] : buds) disc(cr, x, y, 2.4, s.colors.accent);
  snow(cr, s.dice, 70, 0.7, 1.8, 0.8);
}

// 大寒: the lake frozen hard, icicles under the bough.
void ice(Scene& s) {
  cairo_t* cr = s.cr;
  snowCappedRidge(s, 186, 30, s.colors.light, s.colors.far);
  fillBelow(cr, 200, mix(s.colors.near, s.colors.light, 0.25), mix(s.colors.near, s.colors.ink, 0.4));
  // Light lying across the ice in long slanted streaks.
  for (int i = 0; i < 3; ++i) {
    // Each streak widens from 26 points at the shore to 60 at the bottom edge and slants left, as
    // if coming towards the viewer.
    double x = 40 + i * 110 + s.dice.between(-20, 20);
    cairo_new_path(cr);
    cairo_move_to(cr, x, 200);
    cairo_line_to(cr, x + 26, 200);
    cairo_line_to(cr, x - 50, kSide);
    cairo_line_to(cr, x - 110, kSide);
    cairo_close_path(cr);
    setColor(cr, s.colors.light, 0.08);
    cairo_fill(cr);
  }
  // Cracks: straight runs that fork once or twice.
  cairo_set_line_width(cr, 0.7);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  for (int i = 0; i < 5; ++i) {
    double x = s.dice.between(10, 290), y = s.dice.between(210, 300);
    double angle = s.dice.between(-0.35, 0.35);
    for (int k = 0; k < 4; ++k) {
      double length = s.dice.between(12, 30);
      // Multiplying the vertical part by 0.4 flattens the cracks onto the ice: a run of 20 at
      // angle 0.35 goes about 19 across but under 3 down.
      double nx = x + std::cos(angle) * length, ny = y + std::sin(angle) * length * 0.4;
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, nx, ny);
      // The second and fourth runs get a fork. The next run starts again from nx, ny, so the fork
      // stays a side branch.
      if (k % 2 == 1) {
        cairo_move_to(cr, nx, ny);
        cairo_line_to(cr, nx + s.dice.between(-6, 6), ny + s.dice.between(4, 9));
      }
      x = nx;
      y = ny;
      angle += s.dice.between(-0.5, 0.5);
    }
  }
  // All the cracks form a single path and are stroked once, so places where they cross are no
  // brighter than the rest.
  setColor(cr, s.colors.light, 0.4);
  cairo_stroke(cr);
  for (int i = 0; i < 14; ++i)
    sparkle(cr, s.dice.between(0, kSide), s.dice.between(204, 320), s.dice.between(1, 2.2), Color{1, 1, 1}, 0.6);
  const Points bough{{146, -8}, {158, 30}, {186, 66}, {230, 86}, {282, 94}};
  taperedStroke(cr, bough, 7, 2.4, s.colors.ink);
  for (double x = 176; x < 278; x += s.dice.between(5, 9)) {
    // The sine is 0 at x 176 and 1 at 227, so icicles measure 6 to 18 points near the left end and
    // 32 to 44 in the middle. They start 1 point below the bough's line, so its thickness backs
    // their roots.
    double y = heightOn(bough, x) + 1, length = s.dice.between(6, 18) + 26 * std::sin((x - 176) / 102 * M_PI);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 2.4, y);
    cairo_line_to(cr, x + 2.4, y);
    cairo_line_to(cr, x + 0.3, y + length);
    cairo_close_path(cr);
    setColor(cr, s.colors.light, 0.8);
    cairo_fill(cr);
  }
  // Snow on the bough is the same line raised by 3 points and drawn thinner, last of all, so dark
  // wood still shows beneath it.
  Points ledge;
  for (const auto& [x, y] : bough) ledge.push_back({x, y - 3});
  taperedStroke(cr, ledge, 2.6, 1.6, s.colors.light);
}

}  // namespace tavemo::pictures::art
