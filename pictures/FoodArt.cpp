/*
 * Paints food and recipe pictures from looks that pair a shape name with a colour. A table maps
 * each name to a drawing function, and paintFoodShape scales the context so that these functions
 * can all work in the same 100 by 100 box. The picture painters lay down a gradient, a dotted
 * weave, a disc or plate, the food and lastly any text; each layer covers the one before, so the
 * order matters. The drawing functions follow the same rule, painting hidden joints first and
 * highlights late. They expect an empty path on entry.
 */
#include "pictures/FoodArt.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace tavemo::pictures::art {

namespace {

constexpr double kTurn = 2 * M_PI;
const Color kWhite{1, 1, 1};
const Color kLeafGreen = hexColor(0x4a9a3a);
const Color kStemBrown = hexColor(0x6a4a2a);

Color darker(Color c, double by = 0.3) { return mix(c, Color{0, 0, 0}, by); }
Color lighter(Color c, double by = 0.4) { return mix(c, kWhite, by); }

// Every shape draws in a 100 × 100 box.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle = 0) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  // A unit circle is stretched into the ellipse, so rx and ry must not be zero: a zero scale puts
  // the cairo context into an error state.
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, kTurn);
  // The path keeps its stretched form after the restore, while a later stroke uses the caller's
  // scale and so has an even width all round.
  cairo_restore(cr);
}

// Adds to the current path instead of clearing it, so callers must have filled or stroked their
// own path first.
void fillEllipse(cairo_t* cr, double x, double y, double rx, double ry, double angle, Color c, double alpha = 1) {
  ellipse(cr, x, y, rx, ry, angle);
  setColor(cr, c, alpha);
  cairo_fill(cr);
}

// Only the corners are drawn; cairo joins one arc to the next with the straight sides. The radius
// must not exceed half the shorter side, or the corners overlap.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kTurn / 4, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kTurn / 4);
  cairo_arc(cr, x + r, y + h - r, r, kTurn / 4, kTurn / 2);
  cairo_arc(cr, x + r, y + r, r, kTurn / 2, 3 * kTurn / 4);
  cairo_close_path(cr);
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Color c, double alpha = 1) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, c, alpha);
  cairo_stroke(cr);
}

void shine(cairo_t* cr, double x, double y, double rx, double ry) { fillEllipse(cr, x, y, rx, ry, -0.6, kWhite, 0.45); }

void drawLeafy(cairo_t* cr, Color c) {
  for (int i = 0; i < 5; ++i) {
    // The middle leaf, i = 2, points straight up; the others lean 0.32 or 0.64 radians to either
    // side.
    double angle = -kTurn / 4 + (i - 2) * 0.32;
    Color shade = i % 2 ? c : darker(c, 0.15);
    line(cr, 50, 92, 50 + 30 * std::cos(angle), 92 + 30 * std::sin(angle), 4, lighter(c, 0.5));
    // The leaf starts 24 along a stalk of 30, so the two overlap and no gap shows between them.
    leaf(cr, 50 + 24 * std::cos(angle), 92 + 24 * std::sin(angle), 52, angle, shade);
  }
}

void drawRoot(cairo_t* cr, Color c) {
  // The greens come first so that the body covers their stalk ends.
  for (int i = -1; i <= 1; ++i) leaf(cr, 50 + i * 4, 26, 22, -kTurn / 4 + i * 0.45, kLeafGreen);
  cairo_move_to(cr, 32, 30);
  cairo_curve_to(cr, 30, 55, 44, 80, 52, 94);
  cairo_curve_to(cr, 60, 80, 72, 55, 68, 30);
  cairo_curve_to(cr, 62, 22, 38, 22, 32, 30);
  setColor(cr, c);
  cairo_fill(cr);
  // The marks follow the taper: each starts 2 further right but ends only 1 further right, so
  // their lengths shrink from 10 to 7.
  for (int i = 0; i < 4; ++i) line(cr, 38 + i * 2, 40 + i * 11, 48 + i, 40 + i * 11, 1.6, darker(c), 0.5);
  shine(cr, 42, 38, 4, 9);
}

void drawGourd(cairo_t* cr, Color c) {
  fillEllipse(cr, 50, 56, 40, 17, -0.6, c);
  // Shading by layers: this tints the whole body, then the smaller ellipse shifted up and left
  // restores the plain colour, leaving a shaded rim that is widest on the lower side.
  fillEllipse(cr, 50, 56, 40, 17, -0.6, darker(c), 0.15);
  fillEllipse(cr, 48, 54, 36, 13, -0.6, c);
  line(cr, 78, 32, 86, 22, 5, kStemBrown);
  fillEllipse(cr, 80, 31, 7, 4, -0.6, kLeafGreen);
  shine(cr, 38, 58, 10, 3.5);
}

void drawMushroom(cairo_t* cr, Color c) {
  roundedRect(cr, 41, 48, 18, 42, 7);
  setColor(cr, hexColor(0xf2e8d4));
  cairo_fill(cr);
  // The cap's lower edge is at 54 while the stem starts at 48, so the cap hides the stem's top.
  cairo_move_to(cr, 12, 54);
  cairo_curve_to(cr, 12, 18, 88, 18, 88, 54);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) fillEllipse(cr, 32 + i * 17, 38 - (i % 2) * 6, 4, 2.6, 0, lighter(c, 0.5), 0.8);
}

void drawFruit(cairo_t* cr, Color c) {
  fillEllipse(cr, 50, 58, 32, 30, 0, c);
  // The tinted ellipse sits low and to the right and the next one covers most of it, leaving a
  // crescent of shade on that side.
  fillEllipse(cr, 56, 64, 24, 22, 0, darker(c), 0.18);
  fillEllipse(cr, 48, 56, 28, 27, 0, c);
  line(cr, 50, 30, 53, 18, 4, kStemBrown);
  leaf(cr, 54, 22, 22, -0.3, kLeafGreen);
  shine(cr, 38, 46, 7, 4);
}

void drawGrain(cairo_t* cr, Color c) {
  // The fixed seed gives the same heap on each call; without it the same food would look different
  // from one picture to the next.
  Dice dice(7);
  for (int i = 0; i < 60; ++i) {
    // The angle covers half a turn, where the sine is not negative, so grain centres stay at or
    // above y = 56, the bowl's rim. The heap spans up to 60 across and 15 high.
    double a = dice.between(0, kTurn / 2), r = dice.between(0, 30);
    fillEllipse(cr, 50 + r * std::cos(a + kTurn / 2), 56 - r * 0.5 * std::sin(a), 4, 2.4, dice.between(0, 3),
                i % 3 ? c : darker(c, 0.15));
  }
  // Drawn after the grains, the bowl hides the halves that hang below its rim.
  cairo_move_to(cr, 12, 56);
  cairo_curve_to(cr, 14, 90, 86, 90, 88, 56);
  cairo_close_path(cr);
  setColor(cr, hexColor(0x3f6fa8));
  cairo_fill(cr);
  line(cr, 12, 56, 88, 56, 3, hexColor(0x2e5488));
  line(cr, 28, 66, 72, 66, 2, kWhite, 0.5);
}

void drawBean(cairo_t* cr, Color c) {
  fillEllipse(cr, 50, 52, 42, 14, -0.35, mix(c, kLeafGreen, 0.35));
  // Each pea is 17 further right and 6 higher, a slope of about 0.34 radians, which keeps the row
  // along the pod tilted by 0.35. The highlights below use the same step and must move with it.
  for (int i = 0; i < 4; ++i) fillEllipse(cr, 24 + i * 17, 61 - i * 6, 7.5, 7, 0, lighter(c, 0.15));
  for (int i = 0; i < 4; ++i) shine(cr, 22 + i * 17, 59 - i * 6, 2.4, 1.6);
}

void drawNut(cairo_t* cr, Color c) {
  // Each row holds the centre x, centre y and tilt of one nut.
  const double spots[3][3] = {{34, 58, 0.5}, {62, 50, -0.4}, {50, 72, 0.1}};
  for (const auto& s : spots) {
    fillEllipse(cr, s[0], s[1], 17, 12, s[2], c);
    // The seam runs 12 to either side of the centre along the nut's long axis, so it turns with
    // the tilt and stops short of the ends at 17.
    line(cr, s[0] - 12 * std::cos(s[2]), s[1] - 12 * std::sin(s[2]), s[0] + 12 * std::cos(s[2]),
         s[1] + 12 * std::sin(s[2]), 1.5, darker(c, 0.4), 0.6);
    shine(cr, s[0] - 5, s[1] - 4, 4, 2);
  }
}

void drawMeat(cairo_t* cr, Color c) {
  cairo_save(cr);
  // From here the coordinates are measured from the middle of the cut, so the tilt turns it about
  // its own centre.
  cairo_translate(cr, 50, 55);
  cairo_rotate(cr, -0.2);
  roundedRect(cr, -38, -24, 76, 48, 16);
  setColor(cr, c);
  cairo_fill(cr);
  // The pale strip lies over the top edge; its radius of 5 is half its height, which makes the
  // ends fully round.
  roundedRect(cr, -38, -24, 76, 10, 5);
  setColor(cr, hexColor(0xf8efe6));
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, -26 + i * 18, -6);
    cairo_curve_to(cr, -20 + i * 18, 4, -30 + i * 18, 10, -22 + i * 18, 18);
    cairo_set_line_width(cr, 2);
    setColor(cr, lighter(c, 0.5), 0.8);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawDrumstick(cairo_t* cr, Color c) {
  // The bone and its two knobs go first, so the meat covers the bone's upper end.
  line(cr, 58, 58, 82, 82, 8, hexColor(0xf4efe4));
  fillEllipse(cr, 84, 80, 5, 5, 0, hexColor(0xf4efe4));
  fillEllipse(cr, 80, 86, 5, 5, 0, hexColor(0xf4efe4));
  fillEllipse(cr, 42, 42, 28, 22, 0.8, c);
  fillEllipse(cr, 46, 46, 20, 14, 0.8, darker(c), 0.15);
  shine(cr, 34, 34, 7, 4);
}

void drawEgg(cairo_t* cr, Color c) {
  cairo_move_to(cr, 50, 16);
  // The handles are 28 wide of the middle at the top and 34 at the bottom, which makes the lower
  // end fuller. The second curve mirrors the first.
  cairo_curve_to(cr, 78, 16, 84, 88, 50, 88);
  cairo_curve_to(cr, 16, 88, 22, 16, 50, 16);
  setColor(cr, c);
  cairo_fill(cr);
  fillEllipse(cr, 58, 66, 16, 16, 0, darker(c), 0.08);
  shine(cr, 40, 36, 6, 10);
}

void drawMilk(cairo_t* cr, Color c) {
  cairo_move_to(cr, 30, 18);
  cairo_line_to(cr, 70, 18);
  cairo_line_to(cr, 64, 90);
  cairo_line_to(cr, 36, 90);
  cairo_close_path(cr);
  setColor(cr, hexColor(0xcfe3ee), 0.9);
  cairo_fill(cr);
  // The milk starts 18 below the glass's top edge and stays just inside its walls, so an empty rim
  // of glass shows around it.
  cairo_move_to(cr, 32, 36);
  cairo_line_to(cr, 68, 36);
  cairo_line_to(cr, 63, 86);
  cairo_line_to(cr, 37, 86);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  line(cr, 38, 42, 36, 78, 3, kWhite, 0.6);
}

void drawCheese(cairo_t* cr, Color c) {
  cairo_move_to(cr, 14, 70);
  cairo_line_to(cr, 86, 44);
  cairo_line_to(cr, 86, 72);
  cairo_line_to(cr, 14, 86);
  cairo_close_path(cr);
  setColor(cr, darker(c, 0.12));
  cairo_fill(cr);
  // The top face shares the edge from (14, 70) to (86, 44) with the front face; change those
  // corners in both paths or a gap opens.
  cairo_move_to(cr, 14, 70);
  cairo_line_to(cr, 60, 30);
  cairo_line_to(cr, 86, 44);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) fillEllipse(cr, 40 + i * 16, 68 - i * 4, 4, 3, 0, darker(c, 0.3));
}

void drawTofu(cairo_t* cr, Color c) {
  // The three faces meet at (52, 56) and differ in shade, lighter on top and darker on the right,
  // which is what makes the block look solid.
  cairo_move_to(cr, 18, 44);
  cairo_line_to(cr, 50, 30);
  cairo_line_to(cr, 84, 42);
  cairo_line_to(cr, 52, 56);
  cairo_close_path(cr);
  setColor(cr, lighter(c, 0.3));
  cairo_fill(cr);
  cairo_move_to(cr, 18, 44);
  cairo_line_to(cr, 52, 56);
  cairo_line_to(cr, 52, 84);
  cairo_line_to(cr, 18, 72);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  cairo_move_to(cr, 52, 56);
  cairo_line_to(cr, 84, 42);
  cairo_line_to(cr, 84, 70);
  cairo_line_to(cr, 52, 84);
  cairo_close_path(cr);
  setColor(cr, darker(c, 0.15));
  cairo_fill(cr);
}

void drawFish(cairo_t* cr, Color c) {
  // The tail and fin come before the body, which covers the places where they join it.
  cairo_move_to(cr, 76, 52);
  cairo_line_to(cr, 94, 36);
  cairo_line_to(cr, 90, 52);
  cairo_line_to(cr, 94, 68);
  cairo_close_path(cr);
  setColor(cr, darker(c, 0.2));
  cairo_fill(cr);
  cairo_move_to(cr, 44, 38);
  cairo_line_to(cr, 58, 28);
  cairo_line_to(cr, 62, 40);
  setColor(cr, darker(c, 0.2));
  // The fin's path is left open; filling closes it with a straight edge.
  cairo_fill(cr);
  fillEllipse(cr, 46, 52, 36, 17, 0, c);
  fillEllipse(cr, 46, 58, 30, 8, 0, lighter(c, 0.45), 0.7);
  fillEllipse(cr, 22, 48, 3.5, 3.5, 0, kWhite);
  fillEllipse(cr, 22, 48, 1.8, 1.8, 0, Color{0.1, 0.1, 0.1});
  line(cr, 32, 42, 32, 62, 1.6, darker(c), 0.5);
}

void drawShrimp(cairo_t* cr, Color c) {
  for (int i = 0; i < 6; ++i) {
    // The segments sit on a circle of radius 26, from 18 degrees in steps of 39.6 to 216,
    // shrinking from 12 by 9 to 7 by 5 towards the tail.
    double a = kTurn * (0.05 + i * 0.11);
    // The added quarter turn lays each segment's long axis along the curve rather than across it.
    fillEllipse(cr, 50 + 26 * std::cos(a), 52 + 26 * std::sin(a), 12 - i, 9 - i * 0.8, a + kTurn / 4,
                i % 2 ? c : darker(c, 0.12));
  }
  line(cr, 76, 56, 94, 30, 1.5, darker(c));
  line(cr, 76, 56, 96, 40, 1.5, darker(c));
  fillEllipse(cr, 72, 50, 2.2, 2.2, 0, Color{0.1, 0.1, 0.1});
}

void drawCrab(cairo_t* cr, Color c) {
  // One pass per side: multiplying the offsets and the claw's tilt by side mirrors the limbs. The
  // body follows, covering their inner ends.
  for (int side : {-1, 1}) {
    for (int i = 0; i < 3; ++i) line(cr, 50 + side * 20, 60 + i * 6, 50 + side * 42, 66 + i * 10, 4, darker(c, 0.15));
    line(cr, 50 + side * 18, 46, 50 + side * 30, 26, 5, darker(c, 0.15));
    fillEllipse(cr, 50 + side * 32, 22, 8, 6, side * 0.5, c);
  }
  fillEllipse(cr, 50, 58, 30, 20, 0, c);
  fillEllipse(cr, 42, 44, 3, 3, 0, Color{0.1, 0.1, 0.1});
  fillEllipse(cr, 58, 44, 3, 3, 0, Color{0.1, 0.1, 0.1});
  shine(cr, 40, 54, 8, 3);
}

void drawShell(cairo_t* cr, Color c) {
  cairo_move_to(cr, 50, 86);
  for (int i = 0; i <= 8; ++i) {
    // The angle runs from half a turn to a full turn, where the sine is zero or negative, so the
    // nine points form a fan above y = 80.
    double a = kTurn / 2 + kTurn / 2 * i / 8;
    cairo_line_to(cr, 50 + 38 * std::cos(a), 80 + 52 * std::sin(a) * 0.95);
  }
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  // The ribs skip both outer edges and reach 34 by 46 against the outline's 38 by 49.4, so they
  // stop inside it. The hinge below hides the point where they meet.
  for (int i = 1; i < 8; ++i) {
    double a = kTurn / 2 + kTurn / 2 * i / 8;
    line(cr, 50, 84, 50 + 34 * std::cos(a), 80 + 46 * std::sin(a), 1.8, darker(c), 0.4);
  }
  roundedRect(cr, 40, 80, 20, 10, 3);
  setColor(cr, darker(c, 0.2));
  cairo_fill(cr);
}

void drawSeaweed(cairo_t* cr, Color c) {
  for (int i = 0; i < 3; ++i) {
    double x = 30 + i * 20;
    cairo_move_to(cr, x - 6, 92);
    // One curve rises to the tip at y = 12 and the other returns to the base, 12 to the right of
    // where the ribbon began.
    cairo_curve_to(cr, x - 16, 60, x + 10, 40, x - 2, 12);
    cairo_curve_to(cr, x + 14, 40, x - 4, 62, x + 6, 92);
    cairo_close_path(cr);
    setColor(cr, i == 1 ? lighter(c, 0.15) : c);
    cairo_fill(cr);
  }
}

void drawCup(cairo_t* cr, Color c) {
  fillEllipse(cr, 50, 84, 38, 7, 0, hexColor(0xe6e0d6));
  cairo_arc(cr, 78, 58, 9, -kTurn / 4, kTurn / 4);
  cairo_set_line_width(cr, 5);
  setColor(cr, hexColor(0xf6f2ea));
  cairo_stroke(cr);
  cairo_move_to(cr, 22, 40);
  cairo_curve_to(cr, 22, 90, 78, 90, 78, 40);
  cairo_close_path(cr);
  setColor(cr, hexColor(0xf6f2ea));
  cairo_fill(cr);
  // The drink's surface is exactly as wide as the cup's mouth, 22 to 78, so it hides the straight
  // line that closes the cup.
  fillEllipse(cr, 50, 40, 28, 6, 0, c);
  for (int i = 0; i < 2; ++i) {
    double x = 42 + i * 16;
    cairo_move_to(cr, x, 30);
    cairo_curve_to(cr, x - 6, 22, x + 6, 16, x, 6);
    cairo_set_line_width(cr, 2.4);
    setColor(cr, hexColor(0xb0a898), 0.7);
    cairo_stroke(cr);
  }
}

void drawFlower(cairo_t* cr, Color c) {
  // The stem is drawn before the blossom so that the petals cover its upper end.
  line(cr, 50, 60, 50, 94, 3, kLeafGreen);
  leaf(cr, 50, 80, 20, -0.6, kLeafGreen);
  blossom(cr, 50, 46, 26, 0.2, c, lighter(c, 0.6));
  blossom(cr, 26, 70, 12, 0.5, lighter(c, 0.2), lighter(c, 0.7));
  blossom(cr, 76, 72, 12, 0.9, lighter(c, 0.2), lighter(c, 0.7));
}

void drawPile(cairo_t* cr, Color c) {
  fillEllipse(cr, 50, 78, 40, 12, 0, hexColor(0xf2ede4));
  cairo_move_to(cr, 22, 76);
  // The control points at y = 40 pull the curve up only three quarters of the way, so the mound
  // peaks at y = 49.
  cairo_curve_to(cr, 34, 40, 66, 40, 78, 76);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  shine(cr, 42, 56, 6, 3);
}

void drawChili(cairo_t* cr, Color c) {
  for (int i = 0; i < 2; ++i) {
    // The second chili is the same outline moved 16 right and 8 down, and overlaps the first.
    double dx = i * 16, dy = i * 8;
    cairo_move_to(cr, 30 + dx, 28 + dy);
    cairo_curve_to(cr, 20 + dx, 60 + dy, 44 + dx, 84 + dy, 78 + dx, 88 + dy);
    cairo_curve_to(cr, 54 + dx, 72 + dy, 46 + dx, 50 + dy, 44 + dx, 26 + dy);
    cairo_close_path(cr);
    setColor(cr, i ? darker(c, 0.12) : c);
    cairo_fill(cr);
    line(cr, 37 + dx, 27 + dy, 40 + dx, 14 + dy, 4, kLeafGreen);
  }
}

void drawBottle(cairo_t* cr, Color c) {
  roundedRect(cr, 42, 8, 16, 12, 3);
  setColor(cr, hexColor(0x8a5a3a));
  cairo_fill(cr);
  cairo_move_to(cr, 44, 20);
  // The neck begins at y = 20, where the stopper ends, and the outline then runs clockwise round
  // the bottle.
  cairo_line_to(cr, 56, 20);
  cairo_curve_to(cr, 56, 32, 72, 34, 72, 48);
  cairo_line_to(cr, 72, 86);
  cairo_line_to(cr, 28, 86);
  cairo_line_to(cr, 28, 48);
  cairo_curve_to(cr, 28, 34, 44, 32, 44, 20);
  cairo_close_path(cr);
  setColor(cr, c);
  cairo_fill(cr);
  roundedRect(cr, 32, 54, 36, 20, 3);
  setColor(cr, hexColor(0xf6f0e0));
  cairo_fill(cr);
  // The streak comes last so that it crosses the label too, as a reflection on the glass would.
  line(cr, 34, 44, 34, 80, 3, kWhite, 0.35);
}

void drawSlices(cairo_t* cr, Color c) {
  const double spots[3][2] = {{34, 60}, {62, 46}, {60, 74}};
  for (const auto& s : spots) {
    fillEllipse(cr, s[0], s[1], 20, 14, 0.2, c);
    // This ring is only a path, stroked at an even width to leave the slice's colour showing
    // through its middle.
    ellipse(cr, s[0], s[1], 13, 8.5, 0.2);
    cairo_set_line_width(cr, 1.6);
    setColor(cr, lighter(c, 0.45), 0.8);
    cairo_stroke(cr);
  }
  leaf(cr, 20, 34, 26, -0.8, kLeafGreen);
}

// The table is built once, on the first call, and shared by reference afterwards. A name must
// match a key exactly; adding an entry here makes it known to both the check and the painter
// below.
const std::map<std::string, void (*)(cairo_t*, Color)>& shapes() {
  static const std::map<std::string, void (*)(cairo_t*, Color)> table = {
      {"leafy", drawLeafy},   {"root", drawRoot},     {"gourd", drawGourd},         {"mushroom", drawMushroom},
      {"fruit", drawFruit},   {"grain", drawGrain},   {"bean", drawBean},           {"nut", drawNut},
      {"meat", drawMeat},     {"drumstick", drawDrumstick}, {"egg", drawEgg},       {"milk", drawMilk},
      {"cheese", drawCheese}, {"tofu", drawTofu},     {"fish", drawFish},           {"shrimp", drawShrimp},
      {"crab", drawCrab},     {"shell", drawShell},   {"seaweed", drawSeaweed},     {"cup", drawCup},
      {"flower", drawFlower}, {"pile", drawPile},     {"chili", drawChili},         {"bottle", drawBottle},
      {"slices", drawSlices},
  };
  return table;
}

// A faint dotted weave over the ground: it keeps even a 60-pixel icon's JPEG above the size the
// app takes for a broken download.
void weave(cairo_t* cr, int width, int height, Color ground) {
  // Dots are a twentieth of the shorter side apart but at least 3: a side of 60 gives 3, a side of
  // 320 gives 16.
  double step = std::max(3.0, std::min(width, height) / 20.0);
  setColor(cr, darker(ground, 0.08));
  // Rows sit at half steps, so y / step truncates to 0, 1, 2 and so on; odd rows shift by half a
  // step to stagger the dots.
  for (double y = step / 2; y < height; y += step)
    for (double x = (static_cast<int>(y / step) % 2) * step / 2; x < width; x += step) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, step * 0.18, 0, kTurn);
    }
  // The dots are gathered into one path and filled together, which is why each needs its own
  // sub-path above.
  cairo_fill(cr);
}

}  // namespace

bool knowsShape(const std::string& shape) { return shapes().count(shape) == 1; }

// The point (x, y) is the top-left corner of the square, and side must not be zero, as it becomes
// the scale. Line widths scale too: at side 256 a width of 4 comes out as 10.24.
void paintFoodShape(cairo_t* cr, const FoodLook& look, double x, double y, double side) {
  // An unknown name is not an error; it is drawn as the fruit in the look's own colour.
  auto found = shapes().find(look.shape);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, side / 100, side / 100);
  (found == shapes().end() ? drawFruit : found->second)(cr, look.colour);
  cairo_restore(cr);
}

void paintFoodPicture(cairo_t* cr, const FoodLook& look, const std::string& name, int width, int height) {
  Color ground = mix(look.colour, kWhite, 0.82);
  verticalGradient(cr, 0, height, lighter(ground, 0.4), ground);
  weave(cr, width, height, ground);
  double side = std::min(width, height);
  // The name appears only when there is room beside the food: 400 by 200 qualifies, while 150 by
  // 60 is too low and 300 by 200 too narrow.
  bool wide = width >= 2 * height && height >= 100;
  // In the narrowest wide picture, twice as wide as high, the disc ends at 52% of the width, just
  // clear of the text starting at 56%.
  double cx = wide ? width * 0.3 : width / 2.0;
  disc(cr, cx, height / 2.0, side * 0.44, kWhite, 0.7);
  paintFoodShape(cr, look, cx - side * 0.4, height / 2.0 - side * 0.4, side * 0.8);
  if (wide) label(cr, name, width * 0.56, height / 2.0 - side * 0.17, width * 0.42, side * 0.2, true, darker(look.colour, 0.55));
}

void paintRecipePicture(cairo_t* cr, const std::vector<FoodLook>& ingredients, const std::string& title,
                        int width, int height, bool withLabel) {
  verticalGradient(cr, 0, height, hexColor(0xf3e7d3), hexColor(0xe2cfb0));
  weave(cr, width, height, hexColor(0xeadbc2));
  double side = std::min(width, height);
  // With a label the plate moves up to make room. In a square picture it still reaches 86% of the
  // height while the band starts at 82%, so the band must be painted after it.
  double cx = width / 2.0, cy = withLabel ? height * 0.44 : height / 2.0;
  disc(cr, cx + side * 0.02, cy + side * 0.03, side * 0.42, Color{0.4, 0.3, 0.2}, 0.18);
  disc(cr, cx, cy, side * 0.42, kWhite);
  disc(cr, cx, cy, side * 0.33, hexColor(0xf6f1ea));
  // Only the first three ingredients are drawn, so their order matters; an empty list leaves a
  // bare plate.
  std::size_t shown = std::min<std::size_t>(ingredients.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) {
    // The first food goes at the top and the rest follow clockwise at equal angles: two stand one
    // above the other, three are 120 degrees apart.
    double angle = kTurn * i / std::max<std::size_t>(shown, 1) - kTurn / 4;
    // A single food sits in the middle at half the side; several are drawn smaller and moved
    // outwards.
    double r = shown == 1 ? 0 : side * 0.14;
    double s = shown == 1 ? side * 0.5 : side * 0.3;
    // Subtracting s / 2 turns the centre of the food into the corner that paintFoodShape expects.
    paintFoodShape(cr, ingredients[i], cx + r * std::cos(angle) - s / 2, cy + r * std::sin(angle) - s / 2, s);
  }
  if (withLabel) {
    double band = height * 0.18;
    cairo_rectangle(cr, 0, height - band, width, band);
    setColor(cr, Color{0.2, 0.14, 0.1}, 0.55);
    cairo_fill(cr);
    // The text is 60% of the band's height and starts 14% below its top, leaving space beneath for
    // descending strokes.
    label(cr, title, width * 0.04, height - band * 0.86, width * 0.92, band * 0.6, true, kWhite);
  }
}

}  // namespace tavemo::pictures::art
