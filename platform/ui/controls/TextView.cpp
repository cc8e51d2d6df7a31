/*
 * Draws wrapped text and its insertion bar through the shared text engine, and makes the return
 * key insert a line break. Text, insertion point and editing state are those of the base class.
 */
#include "platform/ui/controls/TextView.h"

#include <algorithm>

#include <cairo.h>

#include "platform/render/Canvas.h"
#include "platform/render/TextEngine.h"

namespace platform::ui {

// The delegate can refuse the line break like any typed text, but is not asked whether to return.
bool TextView::returnKeyPressed() { return isEditing() && insertText("\n"); }

void TextView::draw(render::Canvas& canvas) const {
  const Rect area = textRect();
  const std::size_t at = std::min(insertionPoint(), text().size());
  const std::string composed = text().substr(0, at) + markedText();
  const std::string all = composed + text().substr(at);
  const bool empty = all.empty();
  const std::string& shown = empty ? placeholder() : all;
  render::TextRequest request{.text = shown, .font = font(), .width = area.width};
  render::TextEngine& engine = render::TextEngine::shared();
  // The offset belongs to the text, so over a placeholder the bar stands at 0. A caret ending at
  // 130 in an area 100 high shifts everything by -30.
  Rect caret = engine.caret(request, empty ? 0 : composed.size());
  // Scrolled so that the insertion point's line shows.
  const double shift = std::min(0.0, area.height - caret.maxY());
  cairo_t* cr = canvas.context();
  cairo_save(cr);
  // Shifted lines would otherwise be drawn outside the area.
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_clip(cr);
  if (!shown.empty()) {
    const Color& color = empty ? Color{0.7, 0.7, 0.7, 1} : textColor();
    // The colour goes straight to cairo, so the canvas's alpha has to be multiplied in here.
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a * canvas.alpha());
    engine.draw(cr, area.x, area.y + shift, request);
  }
  if (isEditing())
    canvas.fillRect({area.x + std::min(caret.x, area.width - 2), area.y + shift + caret.y + 1, 2,
                     std::max(0.0, caret.height - 2)},
                    Color::rgb(66, 107, 242));
  cairo_restore(cr);
}

}  // namespace platform::ui
