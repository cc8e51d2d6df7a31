/*
 * Thin front to the current environment's TextEngine: it packs loose arguments into a request, so
 * sizes come from the same cached layouts that drawing uses.
 */
#include "platform/render/TextMeasurer.h"

#include "platform/render/TextEngine.h"

namespace platform::render {

// Alignment keeps its default, left; a zero in the constraint leaves that side unbounded.
geometry::Size TextMeasurer::sizeWithFont(std::string_view text, const Font& font, geometry::Size constraint,
                                    LineBreakMode mode, int numberOfLines) {
  return TextEngine::shared().measure(TextRequest{.text = text,
                                                  .font = font,
                                                  .width = constraint.width,
                                                  .height = constraint.height,
                                                  .mode = mode,
                                                  .numberOfLines = numberOfLines});
}

double TextMeasurer::lineHeight(const Font& font) { return TextEngine::shared().lineHeight(font); }

}  // namespace platform::render
