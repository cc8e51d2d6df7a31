/*
 * Paints the simple shapes that larger pictures are composed from, straight onto the caller's
 * cairo context with y growing downwards. A typical function builds a path or gradient, sets the
 * source, then fills or strokes, which also uses up the path; ridgePath instead leaves its path
 * for the caller to paint. Functions given a Dice advance its shared sequence, so adding or
 * removing one draw changes what is painted later from the same Dice. Many leave their source,
 * line width and cap set on the context, so later drawing must set its own.
 */
#include "pictures/FlatShapes.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace tavemo::pictures::art {

namespace {

constexpr double kTurn = 2 * M_PI;
const Color kWhite{1, 1, 1};

}  // namespace

// A linear congruential step whose modulus is the natural wrap of 32-bit unsigned arithmetic. The
// low 8 bits are dropped because they repeat with short periods; the remaining 24 bits are divided
// by 2^24, so the largest result is 16777215 / 16777216, just under 1.
double Dice::next() {
  state_ = state_ * 1664525u + 1013904223u;
  return (state_ >> 8) / 16777216.0;
}

void verticalGradient(cairo_t* cr, double top, double bottom, Color from, Color to) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgb(p, 0, from.r, from.g, from.b);
  cairo_pattern_add_color_stop_rgb(p, 1, to.r, to.g, to.b);
  cairo_set_source(cr, p);
  // Paint covers the whole clip, not just the span from top to bottom; beyond the span the
  // gradient continues in its end colours.
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so releasing ours here is correct and
  // leaves no leak.
  cairo_pattern_destroy(p);
}

// The crest is a sum of a few sine waves.
void ridgePath(cairo_t* cr, Dice& dice, double baseY, double height, double roughness) {
  double phase[3], frequency[3];
  for (int k = 0; k < 3; ++k) {
    phase[k] = dice.between(0, kTurn);
    // The first wave makes 0.8 to 1.6 cycles across the picture; the factor 1, 2.6 or 4.2 makes
    // the next two progressively finer.
    frequency[k] = kTurn / kSide * dice.between(0.8, 1.6) * (1 + 1.6 * k);
  }
  const double weight[3] = {1, 0.45 * roughness, 0.18 * roughness};
  // Dividing by the sum of the weights keeps s / total within -1 to 1 for a non-negative
  // roughness. The crest therefore stays between baseY and baseY - height: at s = total the factor
  // is 1, at s = -total it is 0.
  const double total = weight[0] + weight[1] + weight[2];
  cairo_new_path(cr);
  // The outline begins and ends 4 points outside the picture, so its sides and base never show at
  // the edges.
  cairo_move_to(cr, -4, kSide + 4);
  for (double x = -4; x <= kSide + 4; x += 2) {
    double s = 0;
    for (int k = 0; k < 3; ++k) s += weight[k] * std::sin(frequency[k] * x + phase[k]);
    cairo_line_to(cr, x, baseY - height * (0.5 + 0.5 * s / total));
  }
  cairo_line_to(cr, kSide + 4, kSide + 4);
  cairo_close_path(cr);
}

void ridge(cairo_t* cr, Dice& dice, double baseY, double height, Color color, double alpha, double roughness) {
  ridgePath(cr, dice, baseY, height, roughness);
  setColor(cr, color, alpha);
  cairo_fill(cr);
}

// The band is densest at y and fades to nothing at y - thickness and y + thickness, so the
// rectangle's edges are invisible.
void mist(cairo_t* cr, double y, double thickness, Color color, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y - thickness, 0, y + thickness);
  cairo_pattern_add_color_stop_rgba(p, 0, color.r, color.g, color.b, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.5, color.r, color.g, color.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, color.r, color.g, color.b, 0);
  cairo_rectangle(cr, 0, y - thickness, kSide, 2 * thickness);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void fillBelow(cairo_t* cr, double top, Color atTop, Color atBottom) {
  // The gradient ends at kSide whatever top is, so atBottom is reached exactly at the picture's
  // lower edge.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, kSide);
  cairo_pattern_add_color_stop_rgb(p, 0, atTop.r, atTop.g, atTop.b);
  cairo_pattern_add_color_stop_rgb(p, 1, atBottom.r, atBottom.g, atBottom.b);
  cairo_rectangle(cr, 0, top, kSide, kSide - top);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Short level strokes that widen towards the viewer.
void ripples(cairo_t* cr, Dice& dice, int count, double top, double bottom, Color color, double alpha) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    double depth = dice.next();
    // Squaring crowds the strokes towards top, which reads as distance: a depth of 0.5 lands only
    // a quarter of the way down. The same depth also lengthens and thickens the stroke, with
    // half-lengths from 6 up to 28.
    double y = top + (bottom - top) * depth * depth;
    double x = dice.between(0, kSide);
    double half = 6 + 22 * depth * dice.between(0.5, 1);
    cairo_set_line_width(cr, 0.6 + 0.8 * depth);
    cairo_move_to(cr, x - half, y);
    cairo_line_to(cr, x + half, y);
    setColor(cr, color, alpha * dice.between(0.5, 1));
    cairo_stroke(cr);
  }
}

void glow(cairo_t* cr, double x, double y, double radius, Color color, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, color.r, color.g, color.b, alpha);
  // The extra stop makes the light drop faster near the centre and then trail off: an alpha of 0.8
  // is down to 0.36 at 40% of the radius.
  cairo_pattern_add_color_stop_rgba(p, 0.4, color.r, color.g, color.b, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1, color.r, color.g, color.b, 0);
  // The arc is added without clearing the path, so the context must arrive with an empty one.
  cairo_arc(cr, x, y, radius, 0, kTurn);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void disc(cairo_t* cr, double x, double y, double radius, Color color, double alpha) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, radius, 0, kTurn);
  setColor(cr, color, alpha);
  cairo_fill(cr);
}

// A lit disc minus a shifted disc; `angle` points from the lit side to the dark side.
void crescent(cairo_t* cr, double x, double y, double radius, double angle, Color color) {
  // The shape is cut out in a temporary group because CLEAR erases whatever it covers; on the
  // picture itself it would remove the sky as well.
  cairo_push_group(cr);
  disc(cr, x, y, radius, color);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // Only the coverage of this disc matters under CLEAR, not its colour. Its near edge lies 0.47
  // radius from the centre on the lit side, so the crescent is 0.53 radius thick at its widest, or
  // 10.6 for a radius of 20.
  disc(cr, x + std::cos(angle) * radius * 0.45, y + std::sin(angle) * radius * 0.45, radius * 0.92, color);
  // Ending the group also restores the operator that was in force before it.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}

// Three bumps on a flat base.
void cloud(cairo_t* cr, double x, double y, double width, Color color, double alpha) {
  cairo_save(cr);
  // The clip's lower edge is y + 0.12 * width, level with the bottom of the rounded base, so the
  // bumps that reach lower are cut off flat.
  cairo_rectangle(cr, x - width, y - width, 3 * width, width + width * 0.12);
  cairo_clip(cr);
  cairo_new_path(cr);
  const double bumps[][3] = {{0.22, 0.02, 0.2}, {0.47, -0.06, 0.27}, {0.76, 0.03, 0.18}};
  for (const auto& b : bumps) {
    // Without a new sub-path cairo would join each circle to the previous one with a line. The
    // circles and the base go into one fill so that overlaps do not become denser when alpha is
    // below 1.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width * b[0], y + width * b[1], width * b[2], 0, kTurn);
  }
  double h = width * 0.12;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + h, y + 0.001, h, M_PI / 2, 3 * M_PI / 2);
  cairo_arc(cr, x + width - h, y + 0.001, h, -M_PI / 2, M_PI / 2);
  cairo_close_path(cr);
  setColor(cr, color, alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

void stars(cairo_t* cr, Dice& dice, int count, double bottom, double alpha) {
  for (int i = 0; i < count; ++i) {
    double x = dice.between(0, kSide), y = dice.between(0, bottom);
    // Stars dim towards the horizon, from full strength at y = 0 to 30% at bottom.
    double fade = 1 - y / bottom * 0.7;
    disc(cr, x, y, dice.between(0.35, 0.9), kWhite, alpha * fade * dice.between(0.4, 1));
  }
}

// A gull-wing stroke.
void bird(cairo_t* cr, double x, double y, double span, Color color) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Spans under about 9 points would give a hairline, so the width stops shrinking at 0.8.
  cairo_set_line_width(cr, std::max(0.8, span * 0.09));
  cairo_move_to(cr, x - span / 2, y - span * 0.12);
  cairo_curve_to(cr, x - span * 0.3, y - span * 0.3, x - span * 0.1, y - span * 0.2, x, y);
  cairo_curve_to(cr, x + span * 0.1, y - span * 0.2, x + span * 0.3, y - span * 0.3, x + span / 2, y - span * 0.12);
  setColor(cr, color);
  cairo_stroke(cr);
}

void rain(cairo_t* cr, Dice& dice, int count, double slant, double length, double alpha) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    // Starting points reach beyond the left, right and top edges so that streaks also enter from
    // outside.
    double x = dice.between(-20, kSide + 20), y = dice.between(-20, kSide);
    double l = length * dice.between(0.6, 1.2);
    cairo_set_line_width(cr, dice.between(0.5, 1.0));
    cairo_move_to(cr, x, y);
    // A positive slant drifts left as the drop falls: with slant 0.2 and l = 30 the end is 6
    // points to the left.
    cairo_line_to(cr, x - slant * l, y + l);
    setColor(cr, kWhite, alpha * dice.between(0.4, 1));
    cairo_stroke(cr);
  }
}

void snow(cairo_t* cr, Dice& dice, int count, double smallest, double largest, double alpha) {
  for (int i = 0; i < count; ++i) {
    double r = dice.between(smallest, largest);
    double x = dice.between(0, kSide), y = dice.between(0, kSide);
    // Larger flakes look nearer and are more opaque, from 45% of alpha at the smallest size to
    // almost all of it at the largest. The tiny addend avoids 0 / 0 when both sizes are equal,
    // giving 45%.
    disc(cr, x, y, r, kWhite, alpha * (0.45 + 0.55 * (r - smallest) / (largest - smallest + 1e-9)));
  }
}

// A four-pointed glint.
void sparkle(cairo_t* cr, double x, double y, double size, Color color, double alpha) {
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - size);
  // Both control points coincide close to the centre, which pulls each side inwards and leaves
  // four thin points.
  cairo_curve_to(cr, x + size * 0.12, y - size * 0.12, x + size * 0.12, y - size * 0.12, x + size, y);
  cairo_curve_to(cr, x + size * 0.12, y + size * 0.12, x + size * 0.12, y + size * 0.12, x, y + size);
  cairo_curve_to(cr, x - size * 0.12, y + size * 0.12, x - size * 0.12, y + size * 0.12, x - size, y);
  cairo_curve_to(cr, x - size * 0.12, y - size * 0.12, x - size * 0.12, y - size * 0.12, x, y - size);
  setColor(cr, color, alpha);
  cairo_fill(cr);
}

// Takes the first segment that spans x and interpolates along it; the line must hold at least one
// point, as the fallback reads the first.
double heightOn(const Points& line, double x) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    auto [x0, y0] = line[i - 1];
    auto [x1, y1] = line[i];
    // The product is zero or negative when x lies between the ends, whichever way the segment
    // runs. Vertical segments are passed over because they would divide by zero. From (0, 10) to
    // (10, 30), x = 4 gives 18.
    if ((x - x0) * (x - x1) <= 0 && x0 != x1) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  return line.front().second;
}

// A branch or stem that thins from its first point to its last.
void taperedStroke(cairo_t* cr, const Points& points, double startWidth, double endWidth, Color color) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColor(cr, color);
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Goes from 0 on the first segment to 1 on the last: four points give 0, 0.5 and 1. With two
    // points the divisor is held at 1 and the lone segment keeps startWidth.
    double t = static_cast<double>(i - 1) / std::max<std::size_t>(1, points.size() - 2);
    cairo_set_line_width(cr, startWidth + (endWidth - startWidth) * t);
    cairo_move_to(cr, points[i - 1].first, points[i - 1].second);
    cairo_line_to(cr, points[i].first, points[i].second);
    cairo_stroke(cr);
  }
}

// Two arcs meeting at the tips; the stalk end sits at (x, y).
void leaf(cairo_t* cr, double x, double y, double length, double angle, Color color, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Angle 0 points right and positive angles turn clockwise, so a quarter turn negative points
  // straight up.
  cairo_rotate(cr, angle);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, length * 0.25, -length * 0.36, length * 0.7, -length * 0.3, length, 0);
  cairo_curve_to(cr, length * 0.7, length * 0.3, length * 0.25, length * 0.36, 0, 0);
  setColor(cr, color, alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A grass blade rising from (x, baseY), its tip bent sideways by `lean`.
void blade(cairo_t* cr, double x, double baseY, double height, double lean, double width, Color color) {
  double tipX = x + lean, tipY = baseY - height;
  cairo_new_path(cr);
  cairo_move_to(cr, x - width / 2, baseY);
  // The first control point is directly above the root, so the blade leaves the ground upright and
  // bends mostly near its tip.
  cairo_curve_to(cr, x - width / 2, baseY - height * 0.5, tipX - lean * 0.3, tipY + height * 0.2, tipX, tipY);
  cairo_curve_to(cr, tipX - lean * 0.3 + width * 0.3, tipY + height * 0.25, x + width / 2, baseY - height * 0.5,
                 x + width / 2, baseY);
  cairo_close_path(cr);
  setColor(cr, color);
  cairo_fill(cr);
}

// Five round petals about a heart.
void blossom(cairo_t* cr, double x, double y, double radius, double turn, Color petal, Color heart) {
  for (int i = 0; i < 5; ++i) {
    double a = turn + i * kTurn / 5;
    // Petal centres are 72 degrees apart at 0.55 of the radius, close enough for neighbours to
    // overlap; the flower reaches 1.05 radius. The heart goes on last to cover where they meet.
    disc(cr, x + std::cos(a) * radius * 0.55, y + std::sin(a) * radius * 0.55, radius * 0.5, petal);
  }
  disc(cr, x, y, radius * 0.28, heart);
}

// A bare tree: each limb splits in two, thinner and shorter, until `depth` runs out.
void tree(cairo_t* cr, Dice& dice, double x, double y, double angle, double length, double width, int depth,
          Color color) {
  double bend = dice.between(-0.12, 0.12);
  double midX = x + std::cos(angle + bend) * length * 0.5, midY = y + std::sin(angle + bend) * length * 0.5;
  double endX = x + std::cos(angle) * length, endY = y + std::sin(angle) * length;
  taperedStroke(cr, {{x, y}, {midX, midY}, {endX, endY}}, width, width * 0.72, color);
  // Depth 0 still draws its limb, so a tree has 2^(depth + 1) - 1 limbs, 15 for depth 3. The test
  // is for equality, so depth must not start negative.
  if (depth == 0) return;
  double spread = dice.between(0.3, 0.6);
  tree(cr, dice, endX, endY, angle - spread, length * dice.between(0.66, 0.8), width * 0.68, depth - 1, color);
  tree(cr, dice, endX, endY, angle + spread * dice.between(0.6, 1.1), length * dice.between(0.62, 0.78),
       width * 0.64, depth - 1, color);
}

// Text in the CJK face, `size` pixels high, with its top-left at (x, y) and no wider than `width`.
void label(cairo_t* cr, const std::string& text, double x, double y, double width, double size, bool bold, Color c) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(bold ? "Noto Sans CJK SC Bold" : "Noto Sans CJK SC");
  // An absolute size ignores the font resolution, so the text height follows the context's units
  // alone.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  // Together with the width above, this ends overlong text in an ellipsis rather than wrapping it
  // onto more lines.
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  setColor(cr, c);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

}  // namespace tavemo::pictures::art
