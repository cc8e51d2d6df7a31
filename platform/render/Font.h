#pragma once
// A font by the name the screens use ("Helvetica Neue", "Arial-BoldMT", "STHeitiSC-Medium",
// the system fonts) and a size in points. The text layer maps names to installed fonts.

#include <string>

namespace platform::render {

struct Font {
  std::string name;
  double size = 17;

  static Font systemFontOfSize(double size) { return {"System", size}; }
  static Font boldSystemFontOfSize(double size) { return {"System-Bold", size}; }
  static Font named(std::string name, double size) { return {std::move(name), size}; }
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right };

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

}  // namespace platform::render
