#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;
using platform::geometry::Rect;

namespace {

// A round badge in the cover's top right corner, with a white ring and a small mark.
void badgeDisc(Canvas& c, Size s, const Color& fill) {
  const double d = std::min(s.width, s.height) - 6;
  const Rect disc{s.width - d - 3, 3, d, d};
  c.fillEllipse({disc.x - 1.5, disc.y - 1.5, d + 3, d + 3}, palette::white());
  c.fillEllipse(disc, fill);
}

}  // namespace

// A thin rule across the row with a short green stroke at its centre.
void drawSceneSeparator(Canvas& c, Size s) {
  c.fillRect({20, s.height / 2, s.width - 40, 1}, palette::linenDark());
  c.fillRect({s.width / 2 - 15, s.height / 2 - 1, 30, 3}, palette::greenLight());
}

// Three small green squares in a row: the end of a guide's contents.
void drawSceneEndMark(Canvas& c, Size s) {
  for (int i = -1; i <= 1; ++i)
    c.fillRect({s.width / 2 + i * 14 - 3, s.height / 2 - 3, 6, 6}, i == 0 ? palette::green() : palette::greenPale());
}

// The header band of a shelf row: a pale linen strip with a green tick at its left and a
// thin rule along the bottom.
void drawShelfSectionHeader(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::paper());
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
  c.fillRect({0, 0, s.width, 1}, palette::white());
  c.fillRect({0, 7, 3, s.height - 14}, palette::green());
}

// The ground behind a row's covers: white with a one-point rule above and below, stretched
// by its middle row.
void drawShelfRowBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::white());
  c.fillRect({0, 0, s.width, 1}, palette::linen());
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
}

// A soft shadow that fades downwards, laid under the board above the first row.
void drawShadowDown(Canvas& c, Size s) {
  for (int i = 0; i < static_cast<int>(s.height); ++i)
    c.fillRect({0, static_cast<double>(i), s.width, 1}, Color{0, 0, 0, 0.12 * (1 - i / s.height)});
}

// "Not read yet": a green disc with a white dot.
void drawSceneUnreadFlag(Canvas& c, Size s) {
  badgeDisc(c, s, palette::green());
  const double d = std::min(s.width, s.height) - 6;
  c.fillEllipse({s.width - 3 - d / 2 - 4, 3 + d / 2 - 4, 8, 8}, palette::white());
}

// "Not downloaded yet": an orange disc with a white arrow pointing down onto a bar.
void drawSceneUnloadedFlag(Canvas& c, Size s) {
  badgeDisc(c, s, Color::rgb(232, 150, 56));
  const double d = std::min(s.width, s.height) - 6;
  const double cx = s.width - 3 - d / 2, cy = 3 + d / 2;
  cairo_t* cr = c.context();
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, cx, cy - d * 0.26);
  cairo_line_to(cr, cx, cy + d * 0.12);
  cairo_move_to(cr, cx - d * 0.16, cy - d * 0.02);
  cairo_line_to(cr, cx, cy + d * 0.14);
  cairo_line_to(cr, cx + d * 0.16, cy - d * 0.02);
  cairo_move_to(cr, cx - d * 0.2, cy + d * 0.27);
  cairo_line_to(cr, cx + d * 0.2, cy + d * 0.27);
  cairo_stroke(cr);
}

// The frame over a cover: a thin rounded border, darker when pressed; the middle stays clear
// so the cover shows through.
void drawSceneButton(Canvas& c, Size s, bool active) {
  if (active) c.fillRoundedRect({0, 0, s.width, s.height}, 4, Color{0, 0, 0, 0.18});
  c.strokeRoundedRect({0.5, 0.5, s.width - 1, s.height - 1}, 4, active ? palette::greenDark() : palette::linenDark(), 1);
}

// What a cover shows until its picture arrives: a linen card with a green book outline.
void drawSceneCoverPlaceholder(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::linen());
  const double w = s.width * 0.36, h = w * 1.25;
  const Rect book{(s.width - w) / 2, (s.height - h) / 2 - 8, w, h};
  c.strokeRoundedRect(book, 3, palette::greenLight(), 2);
  c.fillRect({book.x + w * 0.2, book.y + h * 0.28, w * 0.6, 2}, palette::greenPale());
  c.fillRect({book.x + w * 0.2, book.y + h * 0.44, w * 0.45, 2}, palette::greenPale());
}

}  // namespace tavemo::pictures
