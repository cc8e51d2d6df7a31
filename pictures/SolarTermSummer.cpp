/*
 * Paints the six summer scenes from the back forward, with small helpers for the pads, flowers,
 * wheat ears and dragonfly that stand in front. The scenes place their main plants from fixed
 * tables and leave the ridges, ripples, reeds and haze to the shared dice, so an extra draw alters
 * whatever is drawn from it later in that scene. The code also leans on cairo's current path: fill
 * and stroke empty it, which lets the next run of line_to calls begin a fresh shape.
 */
#include <cmath>

#include "pictures/SolarTermMotifs.h"

namespace tavemo::pictures::art {

namespace {

// A lotus pad seen at a slant: a flattened disc with a wedge cut to its heart.
void lotusPad(cairo_t* cr, double x, double y, double radius, double notch, Color color, Color vein) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1, 0.38);
  cairo_new_path(cr);
  // Starting at the heart makes the arc call add a straight edge out to the rim, and closing the
  // path adds the other. The arc leaves out 0.22 radians on each side of notch, a wedge of about
  // 25 degrees before the squash.
  cairo_move_to(cr, 0, 0);
  cairo_arc(cr, 0, 0, radius, notch + 0.22, notch - 0.22 + 2 * M_PI);
  cairo_close_path(cr);
  // The path outlives the restore, because cairo does not keep it in the saved state. Below, this
  // lets the veins be stroked at an even width although their ends were set in squashed
  // coordinates.
  cairo_restore(cr);
  setColor(cr, color);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1, 0.38);
  // Starting at 1 skips the vein that would run down the middle of the wedge. The other seven
  // follow at 45 degree steps and stop at 0.8 of the radius, short of the rim.
  for (int i = 1; i < 8; ++i) {
    double a = notch + i * 2 * M_PI / 8;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, std::cos(a) * radius * 0.8, std::sin(a) * radius * 0.8);
  }
  cairo_restore(cr);
  cairo_set_line_width(cr, 0.6);
  setColor(cr, vein, 0.5);
  cairo_stroke(cr);
}

// A lotus flower: back petals in the deeper colour, front petals in the paler one.
void lotusFlower(cairo_t* cr, double x, double y, double size, Color deep, Color pale) {
  for (double a : {-2.35, -1.57, -0.79}) leaf(cr, x, y, size, a, deep);
  // The four front petals point between and outside the three back ones and start slightly lower,
  // so the deeper colour shows through the gaps.
  for (double a : {-2.75, -1.95, -1.2, -0.4}) leaf(cr, x, y + size * 0.08, size * 0.85, a, pale);
  disc(cr, x, y - size * 0.1, size * 0.14, Color{0.96, 0.84, 0.45});
}

// A wheat stalk with its ear of paired grains and awns.
void wheat(cairo_t* cr, double x, double baseY, double topY, double lean, Color stalk, Color grain, Color awn) {
  double tipX = x + lean;
  // The stalk ends at topY + 30, while the lowest grains start at topY + 32, so ear and stalk
  // overlap and no gap shows.
  taperedStroke(cr, {{x, baseY}, {x + lean * 0.5, (baseY + topY) / 2}, {tipX, topY + 30}}, 1.6, 1.0, stalk);
  double earLength = 32;
  for (int i = 0; i < 8; ++i) {
    double t = i / 8.0;
    // Grain pairs climb from topY + 32 to topY + 4 while their size falls from 7 to about 4.8.
    // Working upwards lets each pair overlap the one beneath it, awns included.
    double gx = tipX + lean * 0.02 * i, gy = topY + earLength * (1 - t);
    double size = 7 - 2.5 * t;
    leaf(cr, gx, gy, size, -M_PI / 2 - 0.55, grain);
    leaf(cr, gx, gy, size, -M_PI / 2 + 0.55, grain);
    cairo_set_line_width(cr, 0.45);
    setColor(cr, awn, 0.7);
    for (double side : {-1.0, 1.0}) {
      cairo_move_to(cr, gx + side * size * 0.5, gy - size * 0.75);
      cairo_line_to(cr, gx + side * size * 1.2, gy - size * 2.2);
    }
    cairo_stroke(cr);
  }
}

void dragonfly(cairo_t* cr, double x, double y, double size, Color body, Color wing) {
  for (double side : {-1.0, 1.0}) {
    // The angles for the two sides mirror each other about the vertical: the front wings tilt up,
    // the hind wings down. The body is painted afterwards and hides where they join.
    leaf(cr, x, y, size * 0.9, side > 0 ? -0.25 : M_PI + 0.25, wing, 0.55);
    leaf(cr, x, y + size * 0.12, size * 0.8, side > 0 ? 0.2 : M_PI - 0.2, wing, 0.55);
  }
  taperedStroke(cr, {{x, y - size * 0.18}, {x, y + size * 1.1}}, size * 0.12, size * 0.05, body);
  disc(cr, x, y - size * 0.2, size * 0.11, body);
}

// Call this after the far ridge, so that the water covers the ridge's foot and gives a level
// shoreline.
void waterFrom(Scene& s, double top) {
  fillBelow(s.cr, top, mix(s.colors.skyBottom, s.colors.far, 0.5), mix(s.colors.near, s.colors.ink, 0.55));
}

}  // namespace

// 立夏: the first lotus pads open on a pond.
void youngLotus(Scene& s) {
  cairo_t* cr = s.cr;
  ridge(cr, s.dice, 182, 16, s.colors.far, 1, 2.2);
  waterFrom(s, 186);
  ripples(cr, s.dice, 22, 190, 320, s.colors.light, 0.22);
  // Columns are x, y, radius and notch angle. The radius is taken before the squash, so 34 gives a
  // pad 68 points wide and about 26 high.
  const double pads[][4] = {{150, 206, 11, 1.2}, {232, 198, 17, 2.2}, {284, 214, 24, 0.8},
                            {206, 232, 21, 4.0}, {300, 258, 34, 2.8}, {250, 286, 30, 5.2}};
  for (const auto& p : pads) lotusPad(cr, p[0], p[1], p[2], p[3], s.colors.accent, s.colors.light);
  // A pad still furled, rising on its stalk.
  taperedStroke(cr, {{262, 204}, {263, 180}, {262, 164}}, 1.6, 1.2, s.colors.ink);
  leaf(cr, 262, 164, 16, -M_PI / 2 + 0.15, s.colors.accent);
  dragonfly(cr, 214, 122, 14, s.colors.ink, s.colors.light);
}

// 小满: the wheat ears fill.
void fillingWheat(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 96, 178, 90, s.colors.light, 0.35);
  disc(cr, 96, 178, 12, s.colors.light, 0.85);
  ridge(cr, s.dice, 186, 24, s.colors.far, 1, 0.7);
  fillBelow(cr, 194, s.colors.near, mix(s.colors.near, s.colors.ink, 0.5));
  cairo_set_line_width(cr, 0.8);
  for (int row = 0; row < 9; ++row) {
    // Rows spread out, and their strokes grow taller and further apart, towards the viewer: row 4
    // lies at y 287.6 with strokes 8.6 high, 9 points apart.
    double y = 198 + 14 * row * (1 + row * 0.15);
    for (double x = s.dice.between(0, 6); x < kSide; x += 5 + row) {
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + 0.6, y - 3 - row * 1.4);
    }
    setColor(cr, s.colors.accent, 0.45);
    cairo_stroke(cr);
  }
  // Columns are x, topY and lean. For {298, 112, 6} the stalk ends at x 304 and the grains start
  // from y 144 up to 116.
  const double stalks[][3] = {{236, 150, -6}, {258, 124, 4}, {278, 138, -3}, {298, 112, 6}, {316, 146, -5}};
  for (const auto& w : stalks) wheat(cr, w[0], 330, w[1], w[2], s.colors.ink, s.colors.accent, s.colors.light);
}

// 芒种: water in the terraces, rows of seedlings set out.
void ricePaddies(Scene& s) {
  cairo_t* cr = s.cr;
  ridge(cr, s.dice, 150, 50, s.colors.far, 1, 0.8);
  mist(cr, 160, 16, s.colors.skyBottom, 0.5);
  double top = 164;
  for (int i = 0; i < 7; ++i) {
    double height = 12 + i * 6;
    double phase = s.dice.between(0, 6.28), wave = 4 + i;
    // Both edges of a terrace use the same wave and phase, so they run parallel. Seedling rows go
    // through it too and follow the bend.
    auto edge = [&](double x, double y0) { return y0 + wave * std::sin(x / 70 + phase); };
    cairo_new_path(cr);
    for (double x = 0; x <= kSide; x += 4) cairo_line_to(cr, x, edge(x, top));
    for (double x = kSide; x >= 0; x -= 4) cairo_line_to(cr, x, edge(x, top + height));
    cairo_close_path(cr);
    setColor(cr, mix(s.colors.skyBottom, s.colors.near, 0.25 + i * 0.08));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2 + i * 0.5);
    // The fill used up the outline, so the lower edge is traced again to stroke the bank alone.
    for (double x = 0; x <= kSide; x += 4) cairo_line_to(cr, x, edge(x, top + height));
    setColor(cr, s.colors.near);
    cairo_stroke(cr);
    double step = 5 + i * 2.5;
    for (int row = 1; row <= 2; ++row) {
      double y = top + height * row / 3.0;
      for (double x = s.dice.between(0, step); x < kSide; x += step) {
        double size = 1.5 + i * 0.9;
        blade(cr, x, edge(x, y), size * 1.6, -size * 0.3, size * 0.35, s.colors.accent);
        blade(cr, x + size * 0.3, edge(x, y), size * 1.4, size * 0.4, size * 0.3, s.colors.accent);
      }
    }
    // Moves on to the next terrace only after the rows are set. The tops run 164, 176, 194, 218
    // and so on as the heights grow by 6.
    top += height;
  }
}

// 夏至: the sun at its highest over a lotus in flower.
void highSunLotus(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 232, 74, 100, s.colors.light, 0.45);
  disc(cr, 232, 74, 16, s.colors.light);
  ridge(cr, s.dice, 188, 12, s.colors.far, 1, 1.8);
  waterFrom(s, 192);
  ripples(cr, s.dice, 24, 196, 320, s.colors.light, 0.2);
  Color padGreen = mix(s.colors.near, s.colors.light, 0.15);
  // Stalks go in before the pads, so a pad can hide a stalk's foot. Their upper ends, (256, 168)
  // and (206, 186), are where the flower and the bud are placed below.
  taperedStroke(cr, {{262, 232}, {258, 200}, {256, 168}}, 2, 1.4, s.colors.ink);
  taperedStroke(cr, {{214, 236}, {210, 206}, {206, 186}}, 1.6, 1.2, s.colors.ink);
  const double pads[][4] = {{180, 214, 16, 1.0}, {292, 206, 22, 2.5}, {234, 240, 26, 4.4}, {296, 268, 34, 5.5}};
  for (const auto& p : pads) lotusPad(cr, p[0], p[1], p[2], p[3], padGreen, s.colors.light);
  lotusFlower(cr, 256, 168, 26, s.colors.accent, mix(s.colors.accent, Color{1, 1, 1}, 0.35));
  leaf(cr, 206, 186, 13, -M_PI / 2, s.colors.accent);
}

// 小暑: fireflies rise out of the reeds on a warm dusk.
void fireflies(Scene& s) {
  cairo_t* cr = s.cr;
  crescent(cr, 252, 62, 11, 2.5, s.colors.light);
  stars(cr, s.dice, 40, 150, 0.6);
  ridge(cr, s.dice, 190, 26, s.colors.far, 1, 0.7);
  ridge(cr, s.dice, 210, 12, s.colors.near);
  for (int i = 0; i < 46; ++i) {
    double x = s.dice.between(150, 330);
    // The factor rises from 0.5 at x 150 to 1 at x 330, so the reeds climb to the right. With the
    // fixed 104 added below, lengths run from 124 to 169 at the left and 144 to 234 at the right.
    double height = s.dice.between(40, 130) * (0.5 + (x - 150) / 360);
    blade(cr, x, 324, 324 - 220 + height, s.dice.between(-18, 18), s.dice.between(2, 3.4), s.colors.ink);
  }
  for (int i = 0; i < 30; ++i) {
    double x = s.dice.between(110, 318), y = s.dice.between(112, 236);
    glow(cr, x, y, s.dice.between(5, 8), s.colors.accent, 0.5);
    disc(cr, x, y, 1.1, s.colors.accent);
  }
}

// 大暑: a swollen sun and the air trembling above the hills.
void heatHaze(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 224, 118, 150, s.colors.light, 0.45);
  disc(cr, 224, 118, 33, s.colors.light, 0.95);
  ridge(cr, s.dice, 194, 30, s.colors.far, 1, 0.6);
  ridge(cr, s.dice, 214, 14, s.colors.near);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 10; ++i) {
    double y = 132 + i * 9, phase = s.dice.between(0, 6.28);
    double from = s.dice.between(-20, 120), to = from + s.dice.between(140, 260);
    cairo_new_path(cr);
    // One wave spans about 57 points (2 * pi * 9) and swings only 1.6 either way, so the line
    // trembles rather than rolls. Each has its own phase and opacity and so needs its own stroke.
    for (double x = from; x <= to; x += 3) cairo_line_to(cr, x, y + 1.6 * std::sin(x / 9 + phase));
    cairo_set_line_width(cr, 1.1);
    setColor(cr, s.colors.accent, 0.16 + 0.012 * i);
    cairo_stroke(cr);
  }
}

}  // namespace tavemo::pictures::art
