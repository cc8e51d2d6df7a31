#include <cairo.h>

#include <cmath>

#include "pictures/CairoColor.h"
#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::geometry::Color;
using platform::geometry::Rect;
using platform::render::Font;
using platform::render::TextAlignment;

namespace {

void tickMark(cairo_t* cr, double cx, double cy, double size, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, cx - size, cy);
  cairo_line_to(cr, cx - size * 0.3, cy + size * 0.7);
  cairo_line_to(cr, cx + size, cy - size * 0.7);
  cairo_stroke(cr);
}

// A small shopping basket centred on (cx, cy), about `w` wide, its slats in `slats`.
void basket(Canvas& c, cairo_t* cr, double cx, double cy, double w, const Color& color, const Color& slats) {
  const double h = w * 0.55;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w / 2, cy - h / 2);
  cairo_line_to(cr, cx + w / 2, cy - h / 2);
  cairo_line_to(cr, cx + w * 0.38, cy + h / 2);
  cairo_line_to(cr, cx - w * 0.38, cy + h / 2);
  cairo_close_path(cr);
  setColor(cr, color);
  cairo_fill(cr);
  cairo_set_line_width(cr, w * 0.08);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy - h / 2, w * 0.3, M_PI, 2 * M_PI);
  cairo_stroke(cr);
  for (int i = -1; i <= 1; ++i)
    c.fillRect({cx + i * w * 0.2 - w * 0.03, cy - h * 0.3, w * 0.06, h * 0.6}, slats);
}

}  // namespace

// A rounded box in the 45 × 44 tick area; ticked, it fills green with a white tick.
void drawTodoBox(Canvas& c, Size s, bool checked) {
  const Rect box{(s.width - 22) / 2, (s.height - 22) / 2, 22, 22};
  cairo_t* cr = c.context();
  if (checked) {
    c.fillRoundedRect(box, 5, palette::green());
    setColor(cr, palette::white());
    tickMark(cr, box.x + 11, box.y + 11, 6, 2.6);
  } else {
    c.fillRoundedRect(box, 5, palette::white());
    c.strokeRoundedRect(box, 5, Color::rgb(170, 172, 160), 1.5);
  }
}

void drawTodoHistoryChecked(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  setColor(cr, palette::green());
  tickMark(cr, s.width / 2, s.height / 2, 8, 3);
}

// Two ticked lines: every item done.
void drawCheckAll(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  setColor(cr, palette::white());
  tickMark(cr, s.width / 2 - 3, s.height / 2 - 4, 6, 2.4);
  tickMark(cr, s.width / 2 + 3, s.height / 2 + 5, 6, 2.4);
}

// The guide over an empty list: a basket, a short line of what to do, and where the buttons are.
void drawShoppingCartReadme(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  const Rect card{1, 1, s.width - 2, s.height - 2};
  c.fillRoundedRect(card, 12, Color::rgb(255, 255, 255, 0.92));
  c.strokeRoundedRect(card, 12, palette::greenPale(), 2);
  basket(c, cr, s.width / 2, 42, 48, palette::green(), Color{1, 1, 1, 0.7});
  c.drawText("今天的购物清单还是空的", {10, 72, s.width - 20, 24}, Font::named("Arial-BoldMT", 16), palette::ink(),
             TextAlignment::Center);
  c.drawText("点左下角的“＋”添加要买的东西；\n买到后点条目前的小方框打勾；\n点中间的按钮可把清单以短信发给家人。",
             {16, 102, s.width - 32, 60}, Font::named("Helvetica Neue", 12), palette::inkSoft(), TextAlignment::Center);
}

// Soft paper with faint ruled lines, behind the add screen's one row.
void drawContentBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::paper());
  for (double y = 24; y < s.height; y += 24) c.fillRect({0, y, s.width, 1}, Color::rgb(232, 228, 214));
}

// A round green button with a basket: the main screen's way to today's list.
void drawShoppingCartEntry(Canvas& c, Size s, bool active) {
  cairo_t* cr = c.context();
  const Rect disc{3, 3, s.width - 6, s.height - 6};
  c.fillEllipse({disc.x, disc.y + 1.5, disc.width, disc.height}, Color::rgb(0, 0, 0, 0.18));
  c.fillEllipse(disc, active ? palette::greenDeeper() : palette::green());
  basket(c, cr, s.width / 2, s.height / 2 + 2, 26, palette::white(), active ? palette::greenDeeper() : palette::green());
}

}  // namespace tavemo::pictures
