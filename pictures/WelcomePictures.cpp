/*
 * Draws the pages of the welcome tour and the buttons that go with them. Both are table driven:
 * drawTourPage picks a row of kPages and calls the row's function to paint its picture over a
 * coloured disc, and drawWelcomeButton picks a row of kButtons for the label and style. The
 * pictures are built from fixed offsets around the centre they are given, so a different page
 * width moves them but does not scale them.
 */
#include <cairo.h>

#include <cmath>

#include "pictures/Drawings.h"
#include "pictures/Palette.h"

namespace tavemo::pictures {

using platform::render::Font;
using platform::render::TextAlignment;
using platform::geometry::Color;
using platform::geometry::Rect;

namespace {

struct TourPage {
  const char* title;
  const char* text;
  Color backdrop;
  // Paints around (cx, cy) and has to fit the disc of radius 100 that drawTourPage puts behind it.
  void (*illustrate)(Canvas& c, double cx, double cy);
};

// A questionnaire sheet with ticked lines.
void questionnaire(Canvas& c, double cx, double cy) {
  const Rect sheet{cx - 52, cy - 66, 104, 132};
  c.fillRoundedRect(sheet, 8, palette::white());
  c.fillRoundedRect({cx - 22, sheet.y - 8, 44, 16}, 4, palette::greenDark());
  cairo_t* cr = c.context();
  for (int i = 0; i < 4; ++i) {
    // Rows are 24 apart, at 30, 54, 78 and 102 below the top of the 132 high sheet; the first
    // three are ticked and the last is left open.
    double y = sheet.y + 30 + 24 * i;
    c.fillEllipse({sheet.x + 14, y - 6, 12, 12}, i < 3 ? palette::green() : palette::linenDark());
    if (i < 3) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 1.8);
      cairo_move_to(cr, sheet.x + 17, y);
      cairo_line_to(cr, sheet.x + 19.5, y + 2.5);
      cairo_line_to(cr, sheet.x + 23.5, y - 2.5);
      cairo_stroke(cr);
    }
    c.fillRoundedRect({sheet.x + 34, y - 3, i % 2 ? 44.0 : 56.0, 6}, 3, palette::linenDark());
  }
}

// The two words of the daily board, 宜 and 忌, as round seals.
void dailyBoard(Canvas& c, double cx, double cy) {
  const Font font = Font::named("Arial-BoldMT", 40);
  struct Seal {
    double x;
    const char* word;
    Color color;
  } seals[] = {{cx - 50, "宜", palette::green()}, {cx + 50, "忌", palette::red()}};
  for (const auto& s : seals) {
    c.fillEllipse({s.x - 44, cy - 44, 88, 88}, s.color);
    c.drawText(s.word, {s.x - 44, cy - 30, 88, 60}, font, palette::white(), TextAlignment::Center);
  }
}

// A bowl with steam and a pair of chopsticks.
void meal(Canvas& c, double cx, double cy) {
  cairo_t* cr = c.context();
  cairo_new_path(cr);
  // Angles grow clockwise on a downward y axis, so 0 to pi is the lower half of the circle, and
  // closing the path gives the flat top edge.
  cairo_arc(cr, cx, cy, 62, 0, M_PI);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  c.fillRect({cx - 70, cy - 4, 140, 8}, palette::greenDark());
  // The foot starts 4 units above the bowl's lowest point at cy + 62, so that no gap shows between
  // them.
  c.fillRoundedRect({cx - 24, cy + 58, 48, 8}, 3, palette::white());
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = -1; i <= 1; ++i) {
    double x = cx + 22 * i;
    cairo_move_to(cr, x, cy - 16);
    // The two control points pull to opposite sides, which bends each wisp of steam into an S.
    cairo_curve_to(cr, x - 10, cy - 30, x + 10, cy - 40, x, cy - 56);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 150 / 255.0, 110 / 255.0, 70 / 255.0);
  cairo_set_line_width(cr, 4);
  cairo_move_to(cr, cx + 30, cy - 70);
  cairo_line_to(cr, cx + 78, cy - 8);
  cairo_move_to(cr, cx + 44, cy - 74);
  cairo_line_to(cr, cx + 86, cy - 14);
  cairo_stroke(cr);
}

// Three people of different heights.
void people(Canvas& c, double cx, double cy) {
  cairo_t* cr = c.context();
  struct Person {
    double x, scale;
    Color color;
  } group[] = {{cx - 62, 0.9, palette::constitution(7)}, {cx + 62, 0.9, palette::constitution(2)},
               {cx, 1.15, palette::green()}};
  for (const auto& p : group) {
    double head = 17 * p.scale, body = 38 * p.scale;
    // Everyone stands on the line cy + 40, and the head floats 5 units above the shoulders. At
    // scale 0.9 the body is 34.2 and the head 15.3, which puts the head's centre at cy - 14.5.
    double headY = cy + 40 - body - 5 - head;
    c.fillEllipse({p.x - head, headY - head, 2 * head, 2 * head}, p.color);
    cairo_new_path(cr);
    cairo_arc(cr, p.x, cy + 40, body, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, 1);
    cairo_fill(cr);
  }
  // The family's shopping list, held up in front.
  const Rect card{cx + 30, cy + 8, 62, 76};
  // The faint shadow goes first, shifted by 2 and 3 units, so that the card leaves just its right
  // and lower edges showing.
  c.fillRoundedRect({card.x + 2, card.y + 3, card.width, card.height}, 7, Color::rgb(0, 0, 0, 0.08));
  c.fillRoundedRect(card, 7, palette::white());
  for (int i = 0; i < 3; ++i) {
    double y = card.y + 18 + 19 * i;
    c.fillRoundedRect({card.x + 9, y - 5, 10, 10}, 2, i == 0 ? palette::green() : palette::linenDark());
    c.fillRoundedRect({card.x + 25, y - 2.5, i == 1 ? 22.0 : 28.0, 5}, 2.5, palette::linenDark());
  }
}

// The order of the rows is the order of the tour. drawTourPage wraps page numbers with a literal
// 4, which has to change along with the number of rows.
const TourPage kPages[] = {
    {"测一测你的体质", "60道题，按中医体质分类与判定标准，\n找出你属于九种体质中的哪一种", Color::rgb(232, 240, 214),
     questionnaire},
    {"每日宜忌", "结合体质、天气、农历与节气，\n告诉你今天宜做什么、忌做什么", Color::rgb(244, 236, 222), dailyBoard},
    {"吃得对，养得好", "按体质挑选食物和食谱，\n一日三餐都合适", Color::rgb(236, 232, 244), meal},
    {"照顾家人，备好清单", "为家人朋友做体质测试，一起调养；\n要买的食材记进购物清单，发给家人", Color::rgb(226, 238, 240), people},
};

const struct {
  const char* title;
  bool primary;
} kButtons[] = {{"登录", true}, {"注册", false}, {"我知道了", true}};

}  // namespace

void drawTourPage(Canvas& c, Size s, int page) {
  // Page 5 shows the second row again. The number must not be negative, because % keeps the sign.
  const TourPage& p = kPages[page % 4];
  c.fillRect({0, 0, s.width, s.height}, palette::paper());
  c.fillEllipse({s.width / 2 - 100, 42, 200, 200}, p.backdrop);
  // The height 142 is the middle of the disc, which spans 42 to 242; title and text follow below
  // it, down to 352.
  p.illustrate(c, s.width / 2, 142);
  c.drawText(p.title, {0, 262, s.width, 34}, Font::named("Arial-BoldMT", 22), palette::ink(), TextAlignment::Center);
  c.drawText(p.text, {20, 302, s.width - 40, 50}, Font::named("Helvetica Neue", 14), palette::inkSoft(),
             TextAlignment::Center);
}

void drawWelcomeButton(Canvas& c, Size s, WelcomeButton button, bool active) {
  const auto& b = kButtons[static_cast<int>(button)];
  const Rect r{0, 0, s.width, s.height};
  Color text = palette::white();
  if (b.primary) {
    c.fillRoundedRect(r, 6, active ? palette::greenDeeper() : palette::green());
  } else {
    c.fillRoundedRect(r, 6, active ? palette::greenPale() : palette::white());
    c.strokeRoundedRect(r, 6, palette::green(), 1.5);
    text = palette::greenDark();
  }
  const Font font = Font::named("Arial-BoldMT", 17);
  c.drawText(b.title, {0, (s.height - 25) / 2, s.width, 30}, font, text, TextAlignment::Center);
}

}  // namespace tavemo::pictures
