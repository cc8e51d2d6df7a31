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

void verticalFade(Canvas& c, Size s, const Color& top, const Color& bottom) {
  cairo_t* cr = c.context();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, s.height);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_rectangle(cr, 0, 0, s.width, s.height);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void heart(cairo_t* cr, double cx, double cy, double w, const Color& color) {
  setColor(cr, color);
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy + w * 0.42);
  cairo_curve_to(cr, cx - w * 0.7, cy - w * 0.05, cx - w * 0.35, cy - w * 0.62, cx, cy - w * 0.22);
  cairo_curve_to(cr, cx + w * 0.35, cy - w * 0.62, cx + w * 0.7, cy - w * 0.05, cx, cy + w * 0.42);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

// The band under a scene screen's bar: paper with a green rule at its foot.
void drawSceneHeaderBand(Canvas& c, Size s) {
  verticalFade(c, s, palette::paper(), palette::linen());
  c.fillRect({0, s.height - 2, s.width, 2}, palette::greenLight());
}

// The soft shadow just below a scene's bar.
void drawSceneHeaderShadow(Canvas& c, Size s) { verticalFade(c, s, Color{0, 0, 0, 0.28}, Color{0, 0, 0, 0}); }

// The repeated paper of a content page, with a faint fibre every few points.
void drawScenePageBackground(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, s.height}, palette::paper());
  c.fillRect({3, 5, 1, 1}, palette::linen());
  c.fillRect({11, 2, 1, 1}, palette::linen());
  c.fillRect({7, 12, 1, 1}, palette::linenDark());
  c.fillRect({14, 9, 1, 1}, palette::linen());
}

// A white frame over the header picture, with a hairline inside; the middle stays clear.
void drawSceneHeaderBorder(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, s.width, s.height);
  cairo_rectangle(cr, 6, 6, s.width - 12, s.height - 12);
  setColor(cr, Color{1, 1, 1, 0.92});
  cairo_fill(cr);
  c.strokeRect({8.5, 8.5, s.width - 17, s.height - 17}, Color{1, 1, 1, 0.6}, 1);
}

// The strip at the foot of a header picture: light paper or dusk, fading in from above.
void drawSceneHeaderFooter(Canvas& c, Size s, bool light) {
  if (light) {
    verticalFade(c, s, Color{0.97, 0.96, 0.92, 0}, Color{0.97, 0.96, 0.92, 0.95});
  } else {
    verticalFade(c, s, Color{0.1, 0.11, 0.09, 0}, Color{0.1, 0.11, 0.09, 0.7});
  }
}

// A catalogue row's ground: 1-point top edge (a green rule for the first of a block), then
// the fill that stretches, then a hairline at the foot.
void drawCatalogueCell(Canvas& c, Size s, bool first, bool active) {
  c.fillRect({0, 0, s.width, s.height}, active ? palette::greenPale() : Color{1, 1, 1, 0.75});
  c.fillRect({0, 0, s.width, 1}, first ? palette::greenLight() : Color{1, 1, 1, 0});
  c.fillRect({20, s.height - 1, s.width - 40, 1}, palette::linenDark());
}

// The goods-list header behind the bar: green with a row of leaves.
void drawSceneListHeader(Canvas& c, Size s) {
  verticalFade(c, s, palette::greenLight(), palette::greenDark());
  cairo_t* cr = c.context();
  setColor(cr, Color{1, 1, 1, 0.18});
  for (int i = 0; i < 5; ++i) {
    const double x = 190 + i * 26, y = s.height - 14 - (i % 2) * 8;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1, 0.45);
    cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
  }
  c.fillRect({0, s.height - 1, s.width, 1}, palette::greenDeeper());
}

// The start button over a guide's first page.
void drawSceneStart(Canvas& c, Size s) {
  c.fillRoundedRect({1, 1, s.width - 2, s.height - 2}, s.height / 2 - 1, Color{0, 0, 0, 0.12});
  c.fillRoundedRect({0, 0, s.width - 2, s.height - 3}, s.height / 2 - 2, palette::green());
  c.drawText("开始阅读", {0, 9, s.width - 22, 20}, Font::boldSystemFontOfSize(15), palette::white(),
             TextAlignment::Center);
  cairo_t* cr = c.context();
  setColor(cr, palette::white());
  const double x = s.width - 28, y = (s.height - 3) / 2;
  cairo_move_to(cr, x, y - 5);
  cairo_line_to(cr, x + 7, y);
  cairo_line_to(cr, x, y + 5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The vote pill, red once voted: a heart at the left, inside the 24-point cap the page keeps unstretched.
void drawSceneVote(Canvas& c, Size s, bool voted) {
  const Color fill = voted ? palette::red() : palette::green();
  c.fillRoundedRect({0, 0, s.width, s.height}, s.height / 2, fill);
  heart(c.context(), 14, s.height / 2, 14, palette::white());
}

// The small green pill of a goods row's "add to the shopping list" button.
void drawSceneAddTodo(Canvas& c, Size s) {
  c.fillRoundedRect({0, 0, s.width, s.height}, 6, palette::green());
  c.fillRect({6, s.height - 1, s.width - 12, 1}, palette::greenDark());
}

// The illustration at the head of the tour guide: spring hills under a pale sky.
void drawSceneTourHeader(Canvas& c, Size s) {
  verticalFade(c, s, Color::rgb(214, 232, 236), palette::paper());
  cairo_t* cr = c.context();
  setColor(cr, Color::rgb(246, 220, 150));
  cairo_arc(cr, s.width * 0.78, s.height * 0.3, 18, 0, 2 * M_PI);
  cairo_fill(cr);
  const Color hills[] = {palette::greenPale(), palette::greenLight(), palette::green()};
  for (int i = 0; i < 3; ++i) {
    setColor(cr, hills[i]);
    const double base = s.height * (0.55 + i * 0.15);
    cairo_move_to(cr, 0, s.height);
    cairo_line_to(cr, 0, base);
    for (double x = 0; x <= s.width; x += 8)
      cairo_line_to(cr, x, base - 14 * std::sin(x / s.width * M_PI * (1.5 + i) + i));
    cairo_line_to(cr, s.width, s.height);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

// A catalogue entry's mark: a green leaf in a pale disc.
void drawSceneTourLeaf(Canvas& c, Size s) {
  c.fillEllipse({0, 0, s.width, s.height}, palette::greenPale());
  cairo_t* cr = c.context();
  cairo_save(cr);
  cairo_translate(cr, s.width / 2, s.height / 2);
  cairo_rotate(cr, -0.7);
  cairo_scale(cr, 1, 0.5);
  cairo_arc(cr, 0, 0, s.width * 0.32, 0, 2 * M_PI);
  cairo_restore(cr);
  setColor(cr, palette::green());
  cairo_fill(cr);
  c.drawLine({s.width * 0.3, s.height * 0.7}, {s.width * 0.68, s.height * 0.32}, palette::greenPale(), 1.2);
}

}  // namespace tavemo::pictures
