#pragma once
// The process's one Pango font map and context, and the cache of laid-out text that measuring
// and drawing share, so text is drawn wrapped and cut exactly where it was measured.
// Pango is not thread-safe: every use goes through the engine's mutex.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/geometry/Geometry.h"
#include "platform/render/Font.h"

typedef struct _cairo cairo_t;

namespace platform::render {

struct TextRequest {
  std::string_view text;
  Font font;
  double width = 0;   // wrap width; zero or huge: unbounded
  double height = 0;  // zero or huge: unbounded
  LineBreakMode mode = LineBreakMode::WordWrap;
  int numberOfLines = 0;  // 0: no limit
  TextAlignment alignment = TextAlignment::Left;
};

// Vertical metrics of a font's line as the engine lays it out, in points.
struct FontMetrics {
  double height = 0;   // one line
  double ascent = 0;   // top of the line to the baseline
  double xHeight = 0;  // top of a lower-case "x" above the baseline
};

class TextEngine {
 public:
  // The current environment's engine.
  static TextEngine& shared();
  TextEngine();
  ~TextEngine();

  // Size in whole points (rounded up), as the layout shows it: the lines that fit the
  // height and line limit, the last one ellipsized in the truncating modes.
  geometry::Size measure(const TextRequest& request);
  // Draws with the top-left corner at (x, y) in cr's current source; answers measure().
  geometry::Size draw(cairo_t* cr, double x, double y, const TextRequest& request);
  double lineHeight(const Font& font);
  FontMetrics metrics(const Font& font);
  // Unrounded width of the text set on one line: words placed one after another (web pages)
  // add up without the rounding of measure().
  double advance(std::string_view text, const Font& font);
  // Where a text cursor stands before byte `index` of the text as laid out (top left at
  // 0, 0): a line's height, zero wide.
  geometry::Rect caret(const TextRequest& request, std::size_t index);
  // Family of the installed face a font resolves to.
  std::string resolvedFamily(const Font& font);

  std::size_t cachedCount();
  void clearCache();

  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::render
