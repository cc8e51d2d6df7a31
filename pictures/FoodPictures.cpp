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

// The advice colours 1 … 3 (good, moderate, avoid) match the food page's headings; 4 is neutral.
Color adviceColor(int color) {
  switch (color) {
    case 1: return Color::rgb(26, 122, 16);
    case 2: return Color::rgb(219, 132, 43);
    case 3: return Color::rgb(223, 63, 41);
    default: return Color::rgb(222, 222, 218);
  }
}

Color darker(const Color& c, double f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }

// A bowl with steam, the motif of the food headers, centred on (cx, cy).
void bowl(cairo_t* cr, double cx, double cy, double w, const Color& color) {
  setColor(cr, color);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy - w * 0.1, w / 2, 0, M_PI);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_rectangle(cr, cx - w * 0.18, cy + w * 0.38, w * 0.36, w * 0.06);
  cairo_fill(cr);
  cairo_set_line_width(cr, w * 0.06);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = -1; i <= 1; ++i) {
    const double x = cx + i * w * 0.2;
    cairo_move_to(cr, x, cy - w * 0.2);
    cairo_curve_to(cr, x - w * 0.08, cy - w * 0.3, x + w * 0.08, cy - w * 0.4, x, cy - w * 0.52);
    cairo_stroke(cr);
  }
}

}  // namespace

// A section flag: a pennant notched on the left, its body stretched from the 14th column.
void drawFoodFlag(Canvas& c, Size s, int color) {
  cairo_t* cr = c.context();
  const Color fill = adviceColor(color);
  const double top = 4, bottom = s.height - 4, notch = 8;
  cairo_new_path(cr);
  cairo_move_to(cr, 0, top);
  cairo_line_to(cr, s.width, top);
  cairo_line_to(cr, s.width, bottom);
  cairo_line_to(cr, 0, bottom);
  cairo_line_to(cr, notch, (top + bottom) / 2);
  cairo_close_path(cr);
  setColor(cr, fill);
  cairo_fill(cr);
  c.fillRect({notch + 2, bottom - 1, s.width - notch - 2, 1}, darker(fill, color == 4 ? 0.9 : 0.8));
}

// A tag's ground: a small rounded block with caps of 3.
void drawFoodTag(Canvas& c, Size s, int color) {
  const Color fill = adviceColor(color);
  c.fillRoundedRect({0, 0, s.width, s.height}, 3, fill);
  c.fillRect({3, s.height - 1, s.width - 6, 1}, darker(fill, color == 4 ? 0.9 : 0.8));
}

// A food row's ground; the first row also has a light top edge.
void drawFoodRow(Canvas& c, Size s, bool first, bool active) {
  c.fillRect({0, 0, s.width, s.height}, active ? palette::greenPale() : palette::white());
  if (first) c.fillRect({0, 0, s.width, 1}, active ? palette::greenLight() : palette::linen());
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
}

// The picker row behind the guide: a soft grey ground.
void drawGrayRowBorder(Canvas& c, Size s) {
  c.fillRect({0, 0, s.width, 1}, Color::rgb(250, 250, 248));
  c.fillRect({0, 1, s.width, s.height - 2}, Color::rgb(240, 240, 236));
  c.fillRect({0, s.height - 1, s.width, 1}, palette::linenDark());
}

void drawArrowDown(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  setColor(cr, Color::rgb(160, 160, 160));
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, 2, 2);
  cairo_line_to(cr, s.width / 2, s.height - 2);
  cairo_line_to(cr, s.width - 2, 2);
  cairo_stroke(cr);
}

// A person's tick box: an empty rounded square, or green with a white tick.
void drawPickerCheckBox(Canvas& c, Size s, bool checked) {
  cairo_t* cr = c.context();
  const Rect box{1.5, 1.5, s.width - 3, s.height - 3};
  if (checked) {
    c.fillRoundedRect(box, 5, palette::green());
    setColor(cr, palette::white());
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, s.width * 0.28, s.height * 0.52);
    cairo_line_to(cr, s.width * 0.44, s.height * 0.68);
    cairo_line_to(cr, s.width * 0.74, s.height * 0.34);
    cairo_stroke(cr);
  } else {
    c.fillRoundedRect(box, 5, palette::white());
    c.strokeRoundedRect(box, 5, Color::rgb(170, 172, 160), 1.5);
  }
}

// The invitation to take the constitution test before foods can be chosen.
void drawDoTestTips(Canvas& c, Size s) {
  cairo_t* cr = c.context();
  const Rect card{20, 16, s.width - 40, s.height - 32};
  c.fillRoundedRect(card, 12, palette::white());
  c.strokeRoundedRect(card, 12, palette::greenPale(), 2);
  // A clipboard with ticked lines: the test.
  const Rect board{s.width / 2 - 26, 34, 52, 64};
  c.fillRoundedRect(board, 6, palette::green());
  c.fillRoundedRect({board.x + 6, board.y + 8, board.width - 12, board.height - 14}, 3, palette::white());
  c.fillRoundedRect({s.width / 2 - 10, board.y - 4, 20, 9}, 3, palette::greenDeeper());
  for (int i = 0; i < 3; ++i) {
    const double y = board.y + 20 + i * 13;
    setColor(cr, palette::green());
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, board.x + 11, y);
    cairo_line_to(cr, board.x + 14, y + 3);
    cairo_line_to(cr, board.x + 19, y - 3);
    cairo_stroke(cr);
    c.fillRect({board.x + 23, y - 1, 18, 2}, palette::linenDark());
  }
  c.drawText("先做一次体质测试", {card.x, 112, card.width, 26}, Font::named("Arial-BoldMT", 18), palette::ink(),
             TextAlignment::Center);
  c.drawText("了解自己的体质后，\n就能为你和家人挑选合适的食物。", {card.x + 10, 144, card.width - 20, 44},
             Font::named("Helvetica Neue", 14), palette::inkSoft(), TextAlignment::Center);
  c.fillRoundedRect({s.width / 2 - 40, 194, 80, 4}, 2, palette::greenPale());
}

namespace {

// A leaf pointing up and to the right from (x, y), `length` long.
void leaf(cairo_t* cr, double x, double y, double length, double angle, const Color& color) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  setColor(cr, color);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, length * 0.3, -length * 0.32, length * 0.75, -length * 0.3, length, 0);
  cairo_curve_to(cr, length * 0.75, length * 0.3, length * 0.3, length * 0.32, 0, 0);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The picture of each header's right side, centred on (cx, cy), in one light colour.
void headerMotif(cairo_t* cr, int category, double cx, double cy, const Color& ink, const Color& ground) {
  switch (category) {
    case 1:  // suits you: a sprig of two leaves
      leaf(cr, cx - 4, cy + 10, 20, -1.1, ink);
      leaf(cr, cx - 3, cy + 11, 17, -0.2, ink);
      setColor(cr, ink);
      cairo_set_line_width(cr, 1.6);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_move_to(cr, cx - 8, cy + 14);
      cairo_line_to(cr, cx - 3, cy + 10);
      cairo_stroke(cr);
      break;
    case 2:  // eat less: a bowl with a small minus beside it
      bowl(cr, cx - 4, cy + 2, 22, ink);
      setColor(cr, ink);
      cairo_arc(cr, cx + 11, cy - 7, 6, 0, 2 * M_PI);
      cairo_fill(cr);
      setColor(cr, ground);
      cairo_rectangle(cr, cx + 8, cy - 8, 6, 2);
      cairo_fill(cr);
      break;
    case 3:  // in season: a sun rising over a leaf
      setColor(cr, ink);
      cairo_arc(cr, cx + 2, cy - 2, 7, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_line_width(cr, 1.6);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        cairo_move_to(cr, cx + 2 + std::cos(a) * 10, cy - 2 + std::sin(a) * 10);
        cairo_line_to(cr, cx + 2 + std::cos(a) * 13, cy - 2 + std::sin(a) * 13);
      }
      cairo_stroke(cr);
      leaf(cr, cx - 14, cy + 12, 22, -0.25, ink);
      break;
    case 4:  // tonics: a lidded clay pot with steam
      setColor(cr, ink);
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy + 4, 11, 0, M_PI);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_rectangle(cr, cx - 13, cy + 1, 26, 3);
      cairo_fill(cr);
      cairo_arc(cr, cx, cy + 1, 8, M_PI, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, cx, cy - 8, 2.2, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_set_line_width(cr, 1.4);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      for (int i = -1; i <= 1; i += 2) {
        const double x = cx + i * 9;
        cairo_move_to(cr, x, cy - 4);
        cairo_curve_to(cr, x - 2, cy - 7, x + 2, cy - 9, x, cy - 13);
      }
      cairo_stroke(cr);
      break;
    default:  // every other food screen: a bowl with steam
      bowl(cr, cx, cy + 2, 24, ink);
      break;
  }
}

Color lighter(const Color& c, double f) {
  return Color{c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}

}  // namespace

// A food screen's header, 64 high: the top 20 lie under the status bar, the bar's title and
// buttons over the rest. Each category has its own tint and picture, kept right of the title.
void drawFoodHeader(Canvas& c, Size s, int category) {
  static const Color tints[] = {palette::green(), Color::rgb(96, 158, 62), Color::rgb(206, 136, 52),
                                Color::rgb(60, 146, 134), Color::rgb(178, 82, 66)};
  const Color base = tints[category >= 0 && category < 5 ? category : 0];
  cairo_t* cr = c.context();
  const double statusBar = 20;
  c.fillRect({0, 0, s.width, statusBar}, darker(base, 0.72));
  cairo_pattern_t* g = cairo_pattern_create_linear(0, statusBar, 0, s.height);
  const Color top = lighter(base, 0.12), bottom = darker(base, 0.86);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, statusBar, s.width, s.height - statusBar);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // A faint wave across the bar's foot, like the rim of a plate.
  setColor(cr, Color{1, 1, 1, 0.08});
  cairo_new_path(cr);
  cairo_move_to(cr, 0, s.height);
  cairo_curve_to(cr, s.width * 0.3, s.height - 16, s.width * 0.6, s.height - 2, s.width, s.height - 14);
  cairo_line_to(cr, s.width, s.height);
  cairo_close_path(cr);
  cairo_fill(cr);
  c.fillRect({0, statusBar, s.width, 1}, Color{1, 1, 1, 0.18});
  headerMotif(cr, category, s.width - 78, statusBar + (s.height - statusBar) / 2, Color{1, 1, 1, 0.32}, base);
  c.fillRect({0, s.height - 1, s.width, 1}, darker(base, 0.62));
}

}  // namespace tavemo::pictures
