/*
 * Draws the landscapes of the six autumn terms, ids 13 to 18, over the sky that paintSolarTerm has
 * already laid. A motif works from back to front, since later shapes cover earlier ones, and takes
 * its colours from the scene's palette. Hand-placed coordinates fix the main subjects, while the
 * scene's dice scatter grass, stars and sparkles. The dice are shared through the scene, so an
 * added or removed draw shifts all the random values after it. Two local helpers build the maple
 * leaves and chrysanthemum heads.
 */
#include <cmath>

#include "pictures/SolarTermMotifs.h"

namespace tavemo::pictures::art {

namespace {

// A maple leaf: five pointed lobes, the lower two shorter, about its stalk end at (x, y).
void mapleLeaf(cairo_t* cr, double x, double y, double size, double angle, Color color) {
  // Lobe lengths as shares of `size`. Entries 2 and 3 point down to the right and left, which
  // makes them the short ones.
  const double tips[] = {1.0, 0.86, 0.56, 0.56, 0.86};  // from the top lobe clockwise
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_new_path(cr);
  for (int i = 0; i < 5; ++i) {
    // Cairo's y axis points down, so -π/2 is straight up and growing angles turn clockwise. The
    // lobes stand 72° apart, with a valley 36° after each tip.
    double a = -M_PI / 2 + i * 2 * M_PI / 5;
    double valley = a + M_PI / 5;
    double r = size * tips[i];
    // Two shoulder points lead up to the tip and two mirror them on the way down. For size 10 the
    // top lobe has radii 5.8, 6.6, 10, 6.6, 5.8, then a valley at 4. The valley uses `size` rather
    // than `r`, so all five are equally deep. The very first point starts the path, as there is no
    // current point yet.
    cairo_line_to(cr, std::cos(a - 0.34) * r * 0.58, std::sin(a - 0.34) * r * 0.58);
    cairo_line_to(cr, std::cos(a - 0.2) * r * 0.66, std::sin(a - 0.2) * r * 0.66);
    cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r);
    cairo_line_to(cr, std::cos(a + 0.2) * r * 0.66, std::sin(a + 0.2) * r * 0.66);
    cairo_line_to(cr, std::cos(a + 0.34) * r * 0.58, std::sin(a + 0.34) * r * 0.58);
    cairo_line_to(cr, std::cos(valley) * size * 0.4, std::sin(valley) * size * 0.4);
  }
  cairo_close_path(cr);
  setColor(cr, color);
  cairo_fill(cr);
  // The fill has emptied the path, so this strokes the stalk alone, in the same colour. It runs
  // from the middle of the lobes to 0.7 of the size, between the two short lobes.
  cairo_set_line_width(cr, size * 0.07);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, size * 0.7);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A chrysanthemum: two rings of narrow petals about a darker heart.
void chrysanthemum(cairo_t* cr, double x, double y, double radius, double turn, Color outer, Color inner) {
  // Outer petals stand 18° apart and inner ones about 26°, turned a further 0.2 radians so the
  // rings don't line up. The inner ring and heart must follow, or the long petals would hide them.
  // Radius 17 gives inner petals of about 10.5 and a heart of 3.4.
  for (int i = 0; i < 20; ++i) leaf(cr, x, y, radius, turn + i * 2 * M_PI / 20, outer);
  for (int i = 0; i < 14; ++i) leaf(cr, x, y, radius * 0.62, turn + 0.2 + i * 2 * M_PI / 14, inner);
  disc(cr, x, y, radius * 0.2, mix(outer, Color{0.45, 0.25, 0.1}, 0.5));
}

}  // namespace

// 立秋: the first leaves of the parasol tree turn yellow and one falls.
void firstYellowLeaves(Scene& s) {
  cairo_t* cr = s.cr;
  ridge(cr, s.dice, 188, 30, s.colors.far, 1, 0.7);
  ridge(cr, s.dice, 212, 16, s.colors.near);
  // The bough starts at y = -8 so its thick end lies outside the picture. The leaf positions below
  // are set by hand along this line and its twig, so they must move with it.
  const Points bough{{304, -8}, {290, 34}, {272, 68}, {242, 96}, {208, 110}, {180, 114}};
  taperedStroke(cr, bough, 6, 1.8, s.colors.ink);
  taperedStroke(cr, {{258, 82}, {276, 106}, {280, 128}}, 2.6, 1.4, s.colors.ink);
  Color green = mix(s.colors.near, s.colors.light, 0.35);
  // Stalk end, length, angle and whether the leaf has turned.
  const double leaves[][5] = {{278, 56, 22, 2.6, 0}, {268, 74, 24, 0.4, 0}, {256, 86, 23, 2.2, 1},
                              {240, 98, 24, 0.9, 0}, {226, 104, 22, 2.0, 0}, {212, 110, 21, 1.1, 1},
                              {196, 112, 20, 2.3, 0}, {182, 114, 18, 1.4, 0}, {276, 108, 20, 0.2, 0},
                              {280, 128, 19, 1.6, 1}, {268, 96, 18, 1.4, 0}};
  // The fifth column picks the colour: three of the eleven leaves have turned.
  for (const auto& l : leaves) leaf(cr, l[0], l[1], l[2], l[3], l[4] > 0 ? s.colors.accent : green);
  // These two lie left of the bough's end at x = 180, clear of the wood.
  leaf(cr, 150, 112, 17, 0.7, s.colors.accent);
  leaf(cr, 118, 92, 11, 2.6, s.colors.accent, 0.8);
}

// 处暑: high clouds of a cooling sky over ripening fields.
void autumnClouds(Scene& s) {
  cairo_t* cr = s.cr;
  const double clouds[][3] = {{6, 70, 96}, {104, 100, 86}, {196, 46, 100}};
  for (const auto& c : clouds) cloud(cr, c[0], c[1], c[2], s.colors.light, 0.16);
  // The round cap stays set for the rest of this motif, so the field lines and the small strokes
  // at the end get it too.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A wisp is 70 points long and starts at 240 at the most, so it ends by x = 310.
  for (int i = 0; i < 5; ++i) {
    double y = s.dice.between(18, 44), x = s.dice.between(0, 240);
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + 20, y - 3, x + 45, y - 3, x + 70, y + 1);
    setColor(cr, s.colors.light, 0.25);
    cairo_stroke(cr);
  }
  ridge(cr, s.dice, 186, 20, s.colors.far, 1, 0.6);
  // A row of round treetops on the right. Centres lie at 180 to 184 with radii of 4 to 7, so they
  // reach 191 at the lowest, just above the field's edge at 192.
  for (double x = 190; x < 330; x += s.dice.between(7, 12)) disc(cr, x, 184 - s.dice.between(0, 4), s.dice.between(4, 7), s.colors.near);
  fillBelow(cr, 192, s.colors.accent, mix(s.colors.accent, s.colors.ink, 0.55));
  // Strips of field, wider towards the viewer, some riper than others, parted by dark ridges.
  double top = 192;
  for (int strip = 0; strip < 7; ++strip) {
    // The square makes the strips grow towards the viewer: 5, 7.2, 13.8, 24.8 and so on. The sixth
    // runs from 283 to 343, past the foot of the picture.
    double height = 5 + strip * strip * 2.2;
    cairo_rectangle(cr, 0, top, kSide, height);
    setColor(cr, mix(s.colors.accent, strip % 2 ? s.colors.near : Color{0.85, 0.66, 0.3}, 0.22), 0.9);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.5 + strip * 0.25);
    cairo_move_to(cr, 0, top);
    cairo_line_to(cr, kSide, top);
    setColor(cr, s.colors.ink, 0.35);
    cairo_stroke(cr);
    top += height;
  }
  cairo_set_line_width(cr, 0.7);
  // Rows and strokes spread out with distance below 192. At y = 196 the next row is about 4.5
  // further down and strokes stand 6.4 apart; at y = 292 both gaps would be 16.
  for (double y = 196; y < kSide; y += 4 + (y - 192) * 0.12)
    for (double x = s.dice.between(0, 8); x < kSide; x += 6 + (y - 192) * 0.1) {
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + 0.8, y - 2 - (y - 192) * 0.05);
    }
  // All the strokes share one path and one stroke call, so where they overlap the 0.22 alpha
  // doesn't build up.
  setColor(cr, s.colors.ink, 0.22);
  cairo_stroke(cr);
}

// 白露: dew beads on tall grass under the moon.
void dewOnGrass(Scene& s) {
  cairo_t* cr = s.cr;
  glow(cr, 252, 72, 60, s.colors.light, 0.3);
  disc(cr, 252, 72, 16, s.colors.light);
  stars(cr, s.dice, 50, 170, 0.7);
  ridge(cr, s.dice, 196, 26, s.colors.far, 1, 0.7);
  mist(cr, 200, 12, s.colors.light, 0.12);
  for (int i = 0; i < 44; ++i) {
    double x = s.dice.between(160, 330);
    // The factor grows from 0.55 at x = 160 to about 1 at x = 330, so the grass rises towards the
    // right edge. With the fixed 104 added, blades are about 142 to 254 long from a root just
    // below the picture.
    double height = s.dice.between(70, 150) * (0.55 + (x - 160) / 380);
    double lean = s.dice.between(-26, 26);
    Color color = mix(s.colors.ink, s.colors.near, s.dice.next());
    blade(cr, x, 324, 104 + height, lean, s.dice.between(2.2, 3.6), color);
    if (i % 2 == 0) {
      // The bead sits high on the blade, at share `t` of its height, with the sideways lean
      // growing as t². The root 324 and length 104 + height repeat the blade call and must change
      // with it. For x = 200, lean 20, height 100 and t = 0.8 the point is (212.8, 160.8).
      double t = s.dice.between(0.7, 0.92);
      double dx = x + lean * t * t, dy = 324 - (104 + height) * t;
      double r = s.dice.between(1.4, 2.4);
      // Lowering the centre by `r` hangs the bead from that point. The white glint lies up and to
      // the left of its centre.
      disc(cr, dx, dy + r, r, s.colors.accent, 0.9);
      disc(cr, dx - r * 0.3, dy + r * 0.6, r * 0.35, Color{1, 1, 1});
    }
  }
}

// 秋分: day and night in balance, the sun setting as the moon stands.
void balancedSky(Scene& s) {
  cairo_t* cr = s.cr;
  // This gradient runs from left to right over the vertical sky: strong accent on the sun's side,
  // nothing at the moon's edge.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kSide, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, s.colors.accent.r, s.colors.accent.g, s.colors.accent.b, 0.85);
  cairo_pattern_add_color_stop_rgba(p, 0.5, s.colors.accent.r, s.colors.accent.g, s.colors.accent.b, 0.4);
  cairo_pattern_add_color_stop_rgba(p, 1, s.colors.accent.r, s.colors.accent.g, s.colors.accent.b, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  // The clip keeps stars to the right of x = 170 and above y = 180. It has to be undone at once,
  // or the sun at x = 74 and the left of the ridges would be cut away.
  cairo_save(cr);
  cairo_rectangle(cr, 170, 0, 150, 180);
  cairo_clip(cr);
  stars(cr, s.dice, 60, 170, 0.7);
  cairo_restore(cr);
  glow(cr, 74, 184, 70, s.colors.light, 0.4);
  // The sun spans y = 170 to 198 and is painted before the ridges, so land that reaches it covers
  // its lower part.
  disc(cr, 74, 184, 14, s.colors.light);
  crescent(cr, 256, 66, 12, 3.3, Color{0.95, 0.94, 0.86});
  ridge(cr, s.dice, 196, 24, s.colors.far, 1, 0.6);
  ridge(cr, s.dice, 214, 12, s.colors.near);
}

// 寒露: chrysanthemums in the cold dew and geese flying south.
void chrysanthemums(Scene& s) {
  cairo_t* cr = s.cr;
  // The first bird leads at the top, and the others trail down on both sides in a wedge, 12 points
  // apart across.
  const double geese[][2] = {{150, 76}, {162, 84}, {174, 92}, {138, 86}, {126, 96}, {186, 100}, {114, 106}};
  for (const auto& g : geese) bird(cr, g[0], g[1], 9, s.colors.ink);
  ridge(cr, s.dice, 190, 30, s.colors.far, 1, 0.7);
  ridge(cr, s.dice, 214, 14, s.colors.near);
  // A row holds the flower end first and the root second, but the stroke takes the root first, so
  // the stem narrows from 2 to 1.4 upwards. The flower ends repeat the centres of the three heads
  // below; change them together.
  const double stems[][4] = {{272, 156, 262, 330}, {234, 184, 240, 330}, {300, 198, 306, 330}};
  for (const auto& st : stems) taperedStroke(cr, {{st[2], st[3]}, {st[0], st[1]}}, 2, 1.4, s.colors.ink);
  Color leafGreen = mix(s.colors.near, s.colors.ink, 0.3);
  const double leaves[][4] = {{266, 214, 18, -0.5}, {264, 240, 16, -2.6}, {238, 226, 15, -2.7}, {304, 236, 16, -0.4}};
  for (const auto& l : leaves) leaf(cr, l[0], l[1], l[2], l[3], leafGreen);
  Color inner = mix(s.colors.accent, s.colors.light, 0.5);
  // Heads come after stems and leaves to cover the stem ends. Their different turns keep the
  // petals from pointing the same way.
  chrysanthemum(cr, 272, 156, 17, 0.1, s.colors.accent, inner);
  chrysanthemum(cr, 234, 184, 12, 0.3, s.colors.accent, inner);
  chrysanthemum(cr, 300, 198, 13, 0.2, s.colors.accent, inner);
  for (int i = 0; i < 8; ++i) sparkle(cr, s.dice.between(210, 316), s.dice.between(150, 220), 1.6, s.colors.light, 0.7);
}

// 霜降: red maple over frosted ground.
void frostMaple(Scene& s) {
  cairo_t* cr = s.cr;
  ridge(cr, s.dice, 188, 32, s.colors.far, 1, 0.7);
  // This mist goes between the two ridges, so it veils the far one and leaves the near one in
  // front.
  mist(cr, 194, 12, s.colors.light, 0.2);
  ridge(cr, s.dice, 212, 14, s.colors.near, 1, 0.6);
  mist(cr, 214, 8, s.colors.light, 0.25);
  // Roots at 330 lie below the picture, and with heights of 60 to 100 the tips end between 230 and
  // 270.
  for (int i = 0; i < 30; ++i) {
    double x = s.dice.between(-4, kSide);
    blade(cr, x, 330, s.dice.between(60, 100), s.dice.between(-14, 14), 2.4, mix(s.colors.near, s.colors.light, 0.55));
  }
  for (int i = 0; i < 40; ++i)
    sparkle(cr, s.dice.between(0, kSide), s.dice.between(212, 320), s.dice.between(0.8, 1.8), s.colors.light, 0.6);
  const Points bough{{298, -8}, {284, 34}, {266, 70}, {238, 98}, {204, 112}, {182, 114}};
  taperedStroke(cr, bough, 6, 1.8, s.colors.ink);
  taperedStroke(cr, {{254, 84}, {272, 110}, {278, 134}}, 2.4, 1.2, s.colors.ink);
  const double leaves[][4] = {{272, 54, 13, 0.4},  {262, 78, 12, 0.1}, {246, 90, 13, -0.4}, {230, 106, 12, 0.3},
                              {210, 116, 12, -0.2}, {190, 120, 11, 0.5}, {272, 114, 12, 0.2},  {280, 138, 11, -0.5},
                              {262, 98, 10, -0.8}, {178, 110, 10, 0.9}};
  Color orange = mix(s.colors.accent, Color{0.95, 0.6, 0.2}, 0.45);
  // The limit must match the ten rows above. Leaves 1, 4 and 7 are orange and the rest red.
  for (int i = 0; i < 10; ++i)
    mapleLeaf(cr, leaves[i][0], leaves[i][1], leaves[i][2], leaves[i][3], i % 3 == 1 ? orange : s.colors.accent);
  // Two smaller leaves away from the wood, as if blown loose.
  mapleLeaf(cr, 150, 126, 9, 1.1, s.colors.accent);
  mapleLeaf(cr, 212, 170, 7, -0.7, orange);
  // White frost goes on last, over the bough and its leaves.
  for (int i = 0; i < 10; ++i) sparkle(cr, s.dice.between(176, 284), s.dice.between(20, 100), 1.4, Color{1, 1, 1}, 0.55);
}

}  // namespace tavemo::pictures::art
