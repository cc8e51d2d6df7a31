#pragma once
// Text sizes as the screens lay them out: Pango under the hood, results cached by
// (text, font, constraint, line-break mode). Independent of any drawing scale.

#include <string_view>

#include "platform/geometry/Geometry.h"
#include "platform/render/Font.h"

namespace platform::render {

class TextMeasurer {
 public:
  // Size of `text` wrapped within constraint.width and cut at constraint.height
  // (a zero or huge height means unbounded); numberOfLines 0 means no limit.
  static geometry::Size sizeWithFont(std::string_view text, const Font& font, geometry::Size constraint,
                               LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);
  // Height of one line of the font.
  static double lineHeight(const Font& font);
};

}  // namespace platform::render
