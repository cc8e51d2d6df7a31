#include "platform/render/FontTable.h"

#include <pango/pango.h>

namespace platform::render {

namespace {
struct Entry {
  std::string_view name;
  PangoWeight weight;
};

// fonts-noto-cjk has Regular and Bold only: Medium is asked for but renders as Regular.
constexpr Entry kFonts[] = {
    {"Helvetica Neue", PANGO_WEIGHT_NORMAL},
    {"Arial-BoldMT", PANGO_WEIGHT_BOLD},
    {"STHeitiSC-Medium", PANGO_WEIGHT_MEDIUM},
    {"System", PANGO_WEIGHT_NORMAL},
    {"System-Bold", PANGO_WEIGHT_BOLD},
};
}  // namespace

int FontTable::weightFor(std::string_view name) {
  for (const auto& entry : kFonts)
    if (entry.name == name) return entry.weight;
  return name.find("Bold") != std::string_view::npos ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL;
}

PangoFontDescription* FontTable::describe(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, kFamily);
  int weight = font.weight > 0 ? font.weight : weightFor(font.name);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(weight));
  if (font.italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  // Absolute size is in device units, and one device unit is one point in our layouts.
  double size = font.size > 0 ? font.size : 1;
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  return desc;
}

}  // namespace platform::render
