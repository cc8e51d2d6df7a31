/*
 * Gives a text row its font and paddings from a small table and works out the row's size from
 * them. setContentType has to run before getSize, which depends on the type and the font. Custom
 * paddings and setFont come after setContentType, which would overwrite them.
 */
#include "scenes/ScenePageText.h"

#include <array>

#include "platform/foundation/Analytics.h"
#include "platform/render/TextMeasurer.h"

namespace tavemo {

using platform::geometry::Size;
using platform::render::Font;
using platform::render::TextMeasurer;

namespace {

struct TextStyle {
  int type;
  const char* font;
  double size;
  double top, bottom, left, right;
};

constexpr std::array<TextStyle, 4> kStyles{{
    {1, "Helvetica Neue", 18, 0, 0, 0, 0},
    {101, "Helvetica Neue", 15, 15, 15, 20, 20},
    {102, "Arial-BoldMT", 15, 15, 15, 20, 20},
    {201, "Helvetica Neue", 13, 0, 0, 0, 0},
}};

}  // namespace

void ScenePageText::setContentType(int type) {
  contentType = type;
  for (const auto& style : kStyles) {
    if (style.type != type) continue;
    font = Font::named(style.font, style.size);
    paddingTop = style.top;
    paddingBottom = style.bottom;
    paddingLeft = style.left;
    paddingRight = style.right;
    return;
  }
  // An unknown type changes the font alone: the paddings keep their earlier values, and getSize
  // gives 0 × 0 for such a row.
  platform::Analytics::shared().logError("-2001", "Unkown Content Type:<" + std::to_string(type) + ">!");
  font = Font::named("Helvetica Neue", 8);
}

void ScenePageText::setFont() { font = Font::named(isBold ? "Arial-BoldMT" : "Helvetica Neue", fontSize); }

Size ScenePageText::getSize() const {
  switch (contentType) {
    case 1:
      // A title has a fixed size, however long its text is.
      return {280, 55};
    case 101:
    case 102: {
      const double vertical = paddingTop + paddingBottom;
      // An empty paragraph still takes up its vertical padding: with the default 15 + 15 it is 0 ×
      // 30.
      if (content.empty()) return {0, vertical};
      // With the default paddings the text wraps at 320 - 20 - 20 = 280 points, and a text
      // measured 36 high gives a row of 36 + 30 = 66. The returned width leaves out the side
      // paddings.
      const Size measured = TextMeasurer::sizeWithFont(content, font, {320 - paddingLeft - paddingRight, 1000});
      return {measured.width, measured.height + vertical};
    }
    case 201: {
      // Indented text uses a fixed 30 points of extra height and a 255-point line; the padding
      // members play no part.
      if (content.empty()) return {0, 30};
      const Size measured = TextMeasurer::sizeWithFont(content, font, {255, 1000});
      return {measured.width, measured.height + 30};
    }
    default:
      return {0, 0};
  }
}

std::string ScenePageText::description() const {
  return "type:<" + std::to_string(contentType) + ">\tcontent:" + content;
}

}  // namespace tavemo
