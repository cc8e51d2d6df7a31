#pragma once
// A font by the name the screens use ("Helvetica Neue", "Arial-BoldMT", "STHeitiSC-Medium",
// the system fonts) and a size in points. The text layer maps names to installed fonts.
// Sizes are points on screen, which are CSS pixels in a web view.

#include <string>

namespace platform::render {

struct Font {
  std::string name;
  double size = 17;
  // Web pages ask by CSS weight (100–900) and style; 0 takes the weight from the name.
  int weight = 0;
  bool italic = false;

  static Font systemFontOfSize(double size) { return {"System", size}; }
  static Font boldSystemFontOfSize(double size) { return {"System-Bold", size}; }
  static Font named(std::string name, double size) { return {std::move(name), size}; }
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right };

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

}  // namespace platform::render
