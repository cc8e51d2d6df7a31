#pragma once
// Maps the font names the screens use to an installed family and weight.
// The named fonts are not installed here; every one of them becomes the CJK family,
// so Chinese and Latin text measure with the same face.

#include <string_view>

#include "platform/render/Font.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform::render {

class FontTable {
 public:
  static constexpr const char* kFamily = "Noto Sans CJK SC";

  // Pango weight for a screen font name; unknown names are regular unless they say "Bold".
  static int weightFor(std::string_view name);
  // A new description of `font` with its size in points (caller frees it).
  static PangoFontDescription* describe(const Font& font);
};

}  // namespace platform::render
