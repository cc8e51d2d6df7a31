/*
 * Turns form controls into boxes that litehtml lays out like a picture, with a size of their own
 * instead of child content. The kind fixed at construction decides which markup supplies the
 * initial value, how large the box is and whether a label is drawn. Parsing fills the initial
 * value, render() combines the intrinsic size with the page's CSS into m_pos, and draw() reads
 * that position, so layout must come before painting. Only submit buttons paint text here; other
 * kinds get just what html_tag draws.
 */
#include "platform/render/HtmlFormControl.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform::render {

namespace {

std::string lowered(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which UTF-8 bytes
  // become where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A positive whole number attribute ("size", "cols", "rows"), else the fallback.
int countAttribute(const litehtml::element& el, const char* name, int fallback) {
  const char* text = el.get_attr(name);
  if (!text) return fallback;
  const int value = std::atoi(text);
  // Trailing text is ignored and large counts are capped: "12px" gives 12, "5000" gives 1000,
  // "abc" or "-3" the fallback.
  return value > 0 ? std::min(value, 1000) : fallback;
}

}  // namespace

HtmlFieldKind inputKind(const std::string& type) {
  const std::string t = lowered(type);
  if (t == "password") return HtmlFieldKind::Password;
  if (t == "hidden") return HtmlFieldKind::Hidden;
  if (t == "submit") return HtmlFieldKind::Submit;
  // Choices, files and the like are not offered: their boxes stay empty and send nothing.
  static const char* const kOther[] = {"checkbox", "radio", "file", "image", "reset", "button",
                                       "range", "color", "date", "datetime-local", "month", "time", "week"};
  for (const char* other : kOther)
    if (t == other) return HtmlFieldKind::Other;
  // A missing, misspelled or newer type such as "email" ends here and acts as plain text.
  return HtmlFieldKind::Text;
}

HtmlFormControl::HtmlFormControl(const std::shared_ptr<litehtml::document>& doc, HtmlFieldKind kind)
    : litehtml::html_tag(doc), kind_(kind) {}

std::string HtmlFormControl::label() const {
  if (kind_ != HtmlFieldKind::Submit) return {};
  const char* value = get_attr("value");
  // Only a missing attribute gets the default label; value="" stays empty, so that button has no
  // text width and draws no label.
  return value ? std::string(value) : std::string("提交");
}

// A text area's text is its value, never page content.
bool HtmlFormControl::appendChild(const litehtml::element::ptr& el) {
  // Children are accepted but not kept, so nothing inside a control is laid out. Text area pieces
  // are joined in the order they arrive.
  if (!el) return false;
  if (kind_ == HtmlFieldKind::TextArea) {
    litehtml::tstring text;
    el->get_text(text);
    initialValue_ += text;
  }
  return true;
}

void HtmlFormControl::parse_attributes() {
  // A text area is skipped so that a value attribute cannot replace the text gathered by
  // appendChild().
  if (kind_ != HtmlFieldKind::TextArea) {
    const char* value = get_attr("value");
    initialValue_ = value ? value : "";
  }
  litehtml::html_tag::parse_attributes();
}

void HtmlFormControl::parse_styles(bool is_reparse) {
  litehtml::html_tag::parse_styles(is_reparse);
  // Set after the base class has applied the styles, so a display rule in the page cannot reveal a
  // hidden field.
  if (kind_ == HtmlFieldKind::Hidden) m_display = litehtml::display_none;
}

// Content box before styles: a text input of "size" characters (20), a text area of "cols"
// by "rows" (20 by 2), a button its label; one line of the control's font high.
litehtml::size HtmlFormControl::intrinsicSize() {
  auto sized = [](int width, int height) {
    litehtml::size sz;
    sz.width = width;
    sz.height = height;
    return sz;
  };
  const int line = std::max(1, m_font_metrics.height);
  // Half the font size stands for an average character: at 16 px, 20 characters make a box 160
  // wide.
  const int charWidth = std::max(1, get_font_size() / 2);
  switch (kind_) {
    case HtmlFieldKind::TextArea:
      return sized(countAttribute(*this, "cols", 20) * charWidth, countAttribute(*this, "rows", 2) * line);
    case HtmlFieldKind::Submit: {
      auto doc = get_document();
      const std::string text = label();
      int width = doc && doc->container() ? doc->container()->text_width(text.c_str(), m_font) : 0;
      return sized(width, line);
    }
    case HtmlFieldKind::Hidden: return sized(0, 0);
    default: return sized(countAttribute(*this, "size", 20) * charWidth, line);
  }
}

int HtmlFormControl::render(int x, int y, int max_width, bool second_pass) {
  // Resolves margins, padding and borders against max_width first; the border-box sums below read
  // them.
  calc_outlines(max_width);
  m_pos.move_to(x, y);
  const litehtml::size natural = intrinsicSize();
  const bool borderBox = m_box_sizing == litehtml::box_sizing_border_box;
  const int extraX = borderBox ? padding_left() + padding_right() + border_left() + border_right() : 0;
  const int extraY = borderBox ? padding_top() + padding_bottom() + border_top() + border_bottom() : 0;
  // m_pos holds the content box, so a border-box width loses its padding and borders: 200 with 10
  // padding and 1 border per side leaves 178. The natural width is already content and loses
  // nothing.
  m_pos.width = m_css_width.is_predefined() ? natural.width : m_css_width.calc_percent(max_width) - extraX;
  int height = 0;
  if (m_css_height.is_predefined() || !get_predefined_height(height)) m_pos.height = natural.height;
  else m_pos.height = height - extraY;
  if (!m_css_max_width.is_predefined()) m_pos.width = std::min(m_pos.width, m_css_max_width.calc_percent(max_width) - extraX);
  // Applied after the maximum, so the minimum wins when they conflict: max 100 and min 150 give
  // 150.
  if (!m_css_min_width.is_predefined()) m_pos.width = std::max(m_pos.width, m_css_min_width.calc_percent(max_width) - extraX);
  m_pos.width = std::max(0, m_pos.width);
  m_pos.height = std::max(0, m_pos.height);
  // Auto margins share out the space left over, so the width must be final; the shift to the
  // content corner then includes them.
  calc_auto_margins(max_width);
  m_pos.x += content_margins_left();
  m_pos.y += content_margins_top();
  return m_pos.width + content_margins_left() + content_margins_right();
}

void HtmlFormControl::get_content_size(litehtml::size& sz, int max_width) { sz = intrinsicSize(); }

void HtmlFormControl::get_text(litehtml::tstring& text) { text += label(); }

void HtmlFormControl::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
  litehtml::html_tag::draw(hdc, x, y, clip);
  const std::string text = label();
  auto doc = get_document();
  if (text.empty() || !doc || !doc->container()) return;
  litehtml::position box = m_pos;
  box.x += x;
  box.y += y;
  const int width = doc->container()->text_width(text.c_str(), m_font);
  const int line = m_font_metrics.height;
  // Centres the label: 40 wide in a box of 100 starts 30 in. A wider label gets a negative offset
  // and sticks out on both sides.
  litehtml::position at(box.x + (box.width - width) / 2, box.y + (box.height - line) / 2, width, line);
  doc->container()->draw_text(hdc, text.c_str(), m_font, get_color("color", true, litehtml::web_color(0, 0, 0)), at);
}

}  // namespace platform::render
