/*
 * Paints the constitution test's title, grounds and buttons, and the result screen's type tag,
 * illustrated strip and retest tip. For the strip, the type index picks the ink and the name,
 * while the picture number picks a theme from kThemes, whose motif function paints around the
 * centre it is given. The motifs share one signature so that they fit the table, though only
 * portrait reads the gender. Drawing runs from back to front, so a later call covers an earlier
 * one, and layouts mix fixed offsets with distances from the far edges of the given size.
 */
#include <cairo.h>

#include <cmath>
#include <iterator>
#include <string>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::render::Font;
using platform::render::TextAlignment;
using platform::geometry::Color;
using platform::geometry::Rect;

namespace {

// Indexed by the type index modulo 9, so the order is part of the contract with callers: 0 gives
// the first name and 9 wraps back to it. The index must not be negative, since % keeps the sign.
const char* const kTypeNames[] = {"平和质", "气虚质", "阳虚质", "阴虚质", "痰湿质",
                                  "湿热质", "血瘀质", "气郁质", "特禀质"};

Color gray(int level) { return Color::rgb(level, level, level); }

// A leaf: two arcs meeting at the tips, with a centre vein.
void leaf(Canvas& c, double cx, double cy, double length, double angle, const Color& color) {
  cairo_t* cr = c.context();
  // The move and turn stay between save and restore; without the pair, whatever a motif draws
  // after a leaf would be shifted and rotated too.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_move_to(cr, -length / 2, 0);
  // The control points lie length / 3 off the axis, and a curve of this shape reaches three
  // quarters of that, so the leaf is half as wide as it is long: length 48 bulges 12 to either
  // side.
  cairo_curve_to(cr, -length / 4, -length / 3, length / 4, -length / 3, length / 2, 0);
  cairo_curve_to(cr, length / 4, length / 3, -length / 4, length / 3, -length / 2, 0);
  setColor(cr, color);
  cairo_fill(cr);
  cairo_move_to(cr, -length / 2, 0);
  // The vein starts at one tip and stops short of the other: for length 48 it ends at 20, where
  // the tip is at 24.
  cairo_line_to(cr, length / 2.4, 0);
  setColor(cr, Color::rgb(255, 255, 255, 0.6));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The illustrations of the result strip, one per picture number (cycled).
using Motif = void (*)(Canvas& c, double cx, double cy, const Color& ink, int gender);

// A head and shoulders; long hair for gender 2.
void portrait(Canvas& c, double cx, double cy, const Color& ink, int gender) {
  cairo_t* cr = c.context();
  // Long hair goes down first, so that the face and shoulders painted later leave just its outline
  // showing.
  if (gender == 2) c.fillRoundedRect({cx - 21, cy - 38, 42, 46}, 18, mix(ink, gray(40), 0.5));
  c.fillEllipse({cx - 16, cy - 34, 32, 34}, Color::rgb(246, 214, 186));
  c.fillRoundedRect({cx - 17, cy - 37, 34, 12}, 6, mix(ink, gray(40), 0.5));
  // An arc is joined by a line to any current point, so the path is emptied first. With y pointing
  // down, M_PI to 2 * M_PI is the upper half of the circle: shoulders from cy + 4 down to a flat
  // base at cy + 34.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy + 34, 30, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  setColor(cr, ink);
  cairo_fill(cr);
}

// A bowl with two lines of steam.
void bowl(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 32, 0, M_PI);
  cairo_close_path(cr);
  setColor(cr, ink);
  cairo_fill(cr);
  // The foot starts 2 units above the bowl's lowest point, cy + 32, so the two shapes overlap
  // without a gap.
  c.fillRoundedRect({cx - 12, cy + 30, 24, 6}, 3, ink);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, mix(ink, palette::white(), 0.4));
  // The step of 2 skips 0, giving one wisp at cx - 10 and one at cx + 10.
  for (int i = -1; i <= 1; i += 2) {
    double x = cx + 10 * i;
    cairo_move_to(cr, x, cy - 8);
    cairo_curve_to(cr, x - 7, cy - 18, x + 7, cy - 26, x, cy - 36);
    cairo_stroke(cr);
  }
}

// A cup of tea with its saucer.
void teacup(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  c.fillRoundedRect({cx - 26, cy - 18, 44, 40}, 10, ink);
  cairo_set_line_width(cr, 5);
  setColor(cr, ink);
  // The right half of a ring, centred 2 units outside the cup's edge at cx + 18, makes the handle.
  cairo_arc(cr, cx + 20, cy, 9, -M_PI / 2, M_PI / 2);
  cairo_stroke(cr);
  c.fillRoundedRect({cx - 38, cy + 24, 70, 7}, 3.5, mix(ink, gray(60), 0.3));
  leaf(c, cx - 4, cy - 28, 18, -0.6, palette::green());
}

// A crescent moon and two stars: rest.
void moon(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  // The crescent is cut inside a group because CLEAR erases whatever is beneath it; applied
  // directly to the picture, it would also punch a hole in the white disc and the ground.
  cairo_push_group(cr);
  c.fillEllipse({cx - 30, cy - 30, 60, 60}, ink);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, cx + 16, cy - 12, 26, 0, 2 * M_PI);
  cairo_fill(cr);
  // Popping the group also restores the state saved by the push, so the operator is no longer
  // CLEAR when the crescent is painted back.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  c.fillEllipse({cx + 18, cy + 6, 6, 6}, ink);
  c.fillEllipse({cx + 30, cy - 16, 4, 4}, ink);
}

// A sun with short rays.
void sun(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  c.fillEllipse({cx - 20, cy - 20, 40, 40}, ink);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, ink);
  for (int i = 0; i < 8; ++i) {
    // Rays stand 45 degrees apart and run from radius 28 to 38, clear of the disc's radius of 20.
    // They gather in one path that a single stroke draws after the loop.
    double a = i * M_PI / 4;
    cairo_move_to(cr, cx + 28 * std::cos(a), cy + 28 * std::sin(a));
    cairo_line_to(cr, cx + 38 * std::cos(a), cy + 38 * std::sin(a));
  }
  cairo_stroke(cr);
}

// A figure walking: exercise.
void walker(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  c.fillEllipse({cx - 8, cy - 42, 16, 16}, ink);
  cairo_set_line_width(cr, 7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setColor(cr, ink);
  cairo_move_to(cr, cx, cy - 20);
  cairo_line_to(cr, cx - 2, cy + 8);
  // Both legs restart at the hip, where the trunk ended; the round caps hide the seams between
  // these separate lines.
  cairo_move_to(cr, cx - 2, cy + 8);
  cairo_line_to(cr, cx - 16, cy + 34);
  cairo_move_to(cr, cx - 2, cy + 8);
  cairo_line_to(cr, cx + 14, cy + 34);
  cairo_move_to(cr, cx - 18, cy - 2);
  cairo_line_to(cr, cx, cy - 14);
  cairo_line_to(cr, cx + 18, cy - 4);
  cairo_stroke(cr);
}

// A heart: a calm mind.
void heart(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  cairo_move_to(cr, cx, cy + 30);
  cairo_curve_to(cr, cx - 46, cy, cx - 28, cy - 36, cx, cy - 16);
  cairo_curve_to(cr, cx + 28, cy - 36, cx + 46, cy, cx, cy + 30);
  setColor(cr, ink);
  cairo_fill(cr);
}

// A sprig of three leaves: the seasons.
void sprig(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  cairo_set_line_width(cr, 3);
  setColor(cr, mix(ink, gray(60), 0.4));
  cairo_move_to(cr, cx - 4, cy + 36);
  cairo_curve_to(cr, cx - 2, cy + 10, cx + 4, cy - 10, cx, cy - 34);
  cairo_stroke(cr);
  leaf(c, cx - 16, cy + 8, 34, -0.5, ink);
  // The half turn points the same end of the leaf back at the stem as on the left side. That tip
  // lands about 1 unit right of cx, as the left leaf's lands about 1 unit left of it.
  leaf(c, cx + 16, cy - 6, 34, 0.5 + M_PI, ink);
  leaf(c, cx + 2, cy - 30, 28, -1.4, ink);
}

// A drop of water: drink enough.
void drop(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  cairo_move_to(cr, cx, cy - 38);
  cairo_curve_to(cr, cx + 10, cy - 18, cx + 28, cy - 2, cx + 28, cy + 12);
  // The arc begins exactly where the right-hand curve ended, at cx + 28, cy + 12, and leaves off
  // where the left-hand curve begins, so the outline has no straight joins.
  cairo_arc(cr, cx, cy + 12, 28, 0, M_PI);
  cairo_curve_to(cr, cx - 28, cy - 2, cx - 10, cy - 18, cx, cy - 38);
  setColor(cr, ink);
  cairo_fill(cr);
  c.fillEllipse({cx - 16, cy + 4, 8, 12}, Color::rgb(255, 255, 255, 0.5));
}

// An open book.
void book(Canvas& c, double cx, double cy, const Color& ink, int) {
  cairo_t* cr = c.context();
  // Multiplying the horizontal offsets by side mirrors one page into the other; the right page is
  // lightened so that the fold shows.
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, cx, cy - 20);
    cairo_curve_to(cr, cx + side * 14, cy - 28, cx + side * 28, cy - 28, cx + side * 38, cy - 22);
    cairo_line_to(cr, cx + side * 38, cy + 24);
    cairo_curve_to(cr, cx + side * 28, cy + 18, cx + side * 14, cy + 18, cx, cy + 26);
    cairo_close_path(cr);
    setColor(cr, side < 0 ? ink : mix(ink, palette::white(), 0.25));
    cairo_fill(cr);
  }
}

// A five-petalled flower.
void flower(Canvas& c, double cx, double cy, const Color& ink, int) {
  for (int i = 0; i < 5; ++i) {
    // Petals are 72 degrees apart, and the quarter turn back puts the first one at the top.
    // Subtracting 14 turns a petal's centre into the corner of its 28-unit box.
    double a = i * 2 * M_PI / 5 - M_PI / 2;
    c.fillEllipse({cx + 18 * std::cos(a) - 14, cy + 18 * std::sin(a) - 14, 28, 28}, ink);
  }
  // Petals come no nearer than 4 units to the centre, so this disc of radius 11, drawn last,
  // closes the hole and covers their overlaps.
  c.fillEllipse({cx - 11, cy - 11, 22, 22}, Color::rgb(250, 226, 120));
}

// One subject of the strip: the topic ends the caption and the motif paints the illustration.
struct StripTheme {
  const char* topic;
  Motif motif;
};

// Picture n uses entry n - 1, so reordering or inserting entries changes which picture a number
// stands for. With these 11 entries, number 12 gives 11 % 11 = 0 and starts again at the portrait.
const StripTheme kThemes[] = {
    {"体质", portrait}, {"饮食", bowl},  {"茶饮", teacup}, {"睡眠", moon},   {"起居", sun},  {"运动", walker},
    {"情志", heart},    {"四季", sprig}, {"饮水", drop},   {"读书", book},   {"心情", flower},
};

}  // namespace

void drawTestTitle(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::greenPale());
  leaf(c, 48, 50, 46, -0.7, palette::green());
  leaf(c, 66, 62, 30, -2.2, palette::greenLight());
  c.drawText("体质测试", {92, 24, s.width - 110, 32}, Font::named("Arial-BoldMT", 24), palette::ink());
  c.drawText("60道题，找出你属于九种体质中的哪一种", {92, 60, s.width - 104, 20},
             Font::named("Helvetica Neue", 11), palette::inkSoft());
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
}

// The highlight and the lower rule overpaint the fill's edge rows, so the fill has to come first.
void drawTestHeaderBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::linen());
  c.fillRect({0, 0, s.width, 1}, palette::white());
  c.fillRect({0, s.height - 1, s.width, 1}, Color::rgb(210, 208, 198));
}

void drawTestExitButton(Canvas& c, Size s) {
  // The pill keeps 14 units free at the sides and 8 above and below; half its height as the radius
  // makes the ends round. A height of 44 gives a pill of 28 with radius 14.
  const Rect pill{14, 8, s.width - 28, s.height - 16};
  c.fillRoundedRect(pill, pill.height / 2, palette::white());
  c.strokeRoundedRect(pill, pill.height / 2, Color::rgb(196, 196, 184), 1);
  c.drawText("退出", {pill.x, pill.y + 2, pill.width, pill.height}, Font::named("Helvetica Neue", 13),
             palette::inkSoft(), TextAlignment::Center);
}

void drawSubmitTestButton(Canvas& c, Size s, bool active) {
  const Rect r{0, 0, s.width, s.height};
  c.fillRoundedRect(r, 6, active ? palette::greenDeeper() : palette::green());
  // The shade line is inset by the corner radius of 6, which keeps it off the rounded corners.
  c.fillRect({6, s.height - 2, s.width - 12, 1}, Color::rgb(0, 0, 0, 0.12));
  c.drawText("提交答案", {0, (s.height - 24) / 2, s.width, 28}, Font::named("Arial-BoldMT", 17), palette::white(),
             TextAlignment::Center);
}

void drawTestClosedRowBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, Color::rgb(246, 246, 242));
  c.fillRect({0, s.height - 1, s.width, 1}, Color::rgb(224, 224, 216));
}

void drawBottomLine(Canvas& c, Size s) { c.fillRect({0, 0, s.width, s.height}, Color::rgb(224, 224, 216)); }

void drawTestResultTitle(Canvas& c, Size s) {
  c.drawText("你的体质是", {0, (s.height - 24) / 2, s.width, 28}, Font::named("Arial-BoldMT", 18), palette::ink(),
             TextAlignment::Center);
}

// The name wraps at 9 types but the colour lookup receives the index as it is, so callers should
// stay within 0 to 8.
void drawTizhiTag(Canvas& c, Size s, int type) {
  const Color color = palette::constitution(type);
  c.fillRoundedRect({0, 4, s.width, s.height - 8}, (s.height - 8) / 2, color);
  c.drawText(kTypeNames[type % 9], {0, (s.height - 24) / 2, s.width, 28}, Font::named("Arial-BoldMT", 18),
             palette::white(), TextAlignment::Center);
}

void drawTizhiStripPicture(Canvas& c, Size s, int type, int gender, int number) {
  const Color ink = palette::constitution(type);
  const StripTheme& theme = kThemes[(number - 1) % std::size(kThemes)];
  c.fillRoundedRect({0, 0, s.width, s.height}, 10, mix(ink, palette::white(), 0.82));
  // The disc has a fixed place, from 10 to 110 down, and the motif shares its centre at 60. The
  // caption box starts 32 above the bottom, so a picture under 142 high would let the two meet.
  c.fillEllipse({s.width / 2 - 50, 10, 100, 100}, palette::white());
  theme.motif(c, s.width / 2, 60, ink, gender);
  const std::string caption = std::string(kTypeNames[type % 9]) + " · " + theme.topic;
  c.drawText(caption, {0, s.height - 32, s.width, 24}, Font::named("Helvetica Neue", 14), palette::ink(),
             TextAlignment::Center);
}

void drawSectionHeaderBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::greenPale());
  c.fillRect({0, 8, 5, s.height - 16}, palette::green());
  c.fillRect({0, s.height - 1, s.width, 1}, mix(palette::greenPale(), palette::greenDark(), 0.3));
}

void drawTizhiTestTip(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::paper());
  c.fillEllipse({18, 22, 36, 36}, palette::green());
  c.drawText("i", {18, 26, 36, 30}, Font::named("Arial-BoldMT", 20), palette::white(), TextAlignment::Center);
  // The text starts at 66, right of the disc, and ends 18 before the right edge, matching the
  // disc's left margin.
  c.drawText("体质会随季节和生活习惯而变化，建议每隔三个月重新测试一次。测试结果仅供调养参考，不能代替医生的诊断。",
             {66, 14, s.width - 84, s.height - 24}, Font::named("Helvetica Neue", 12), palette::inkSoft());
}

}  // namespace tavemo::pictures
