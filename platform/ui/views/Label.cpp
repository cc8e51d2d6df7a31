/*
 * Measures and draws a read-only text, with TextMeasurer supplying the sizes and Canvas the
 * drawing. Measuring and drawing use the same font, break mode and line limit, so a frame sized by
 * the label matches what it paints. Setters request a redraw but leave the frame alone; after a
 * change of text or font, the caller has to run fitHeightToText() again if the height should
 * follow.
 */
#include "platform/ui/views/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"

namespace platform::ui {

namespace {
// Stands for "no limit" in a measuring constraint, for width as well as height.
constexpr double kUnbounded = 100000;
}

Label::Label() { setUserInteractionEnabled(false); }
Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  setNeedsDisplay();
}

void Label::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
  highlightedTextColor_ = color;
  setNeedsDisplay();
}

void Label::setShadowColor(const Color& color) {
  shadowColor_ = color;
  setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
  shadowOffset_ = offset;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  // Negative counts become 0, which means no fixed line limit.
  numberOfLines_ = std::max(0, lines);
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

void Label::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
  View::setHighlighted(highlighted);
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  // A single line ignores the offered width, and a width of 0 or less counts as unlimited, so
  // sizeThatFits({}) gives the unwrapped width.
  double width = (numberOfLines_ == 1 || size.width <= 0) ? kUnbounded : size.width;
  return render::TextMeasurer::sizeWithFont(text_, font_, {width, kUnbounded}, lineBreakMode_, numberOfLines_);
}

void Label::draw(render::Canvas& canvas) const {
  if (text_.empty()) return;
  Rect b = bounds();
  if (b.width <= 0 || b.height <= 0) return;
  Size used = render::TextMeasurer::sizeWithFont(text_, font_, {b.width, b.height}, lineBreakMode_, numberOfLines_);
  // Centres the text block on a whole point: text 21 high in bounds 44 high starts at floor(11.5)
  // = 11. Text taller than the bounds starts at the top instead of above it.
  Rect box{b.x, b.y + std::max(0.0, std::floor((b.height - used.height) / 2)), b.width, b.height};
  Color color = textColor_;
  if (isHighlighted() && highlightedTextColor_) color = *highlightedTextColor_;
  // Dims the text only, whether highlighted or not; the shadow keeps its own alpha.
  if (!enabled_) color.a *= 0.45;
  // The shadow goes first so that the text lies over it.
  if (!shadowColor_.isClear())
    canvas.drawText(text_, box.offsetBy(shadowOffset_.width, shadowOffset_.height), font_, shadowColor_, alignment_,
                    lineBreakMode_, numberOfLines_);
  canvas.drawText(text_, box, font_, color, alignment_, lineBreakMode_, numberOfLines_);
}

void Label::fitHeightToText() {
  Rect f = frame();
  // One line needs no layout, just the font's line height, and an empty text gives 0 in both
  // branches.
  double height = numberOfLines_ == 1 ? (text_.empty() ? 0 : render::TextMeasurer::lineHeight(font_))
                                      : sizeThatFits({f.width, kUnbounded}).height;
  setFrame({f.x, f.y, f.width, height});
}

double Label::heightForText(const std::string& text, const Font& font, double width) {
  if (text.empty()) return 0;
  // No break mode or line limit is passed, so the measurer's defaults apply and not those of a
  // particular label.
  return render::TextMeasurer::sizeWithFont(text, font, {width, kUnbounded}).height;
}

std::shared_ptr<Label> Label::withText(const Rect& frame, std::string text, Font font, const Color& color,
                                       TextAlignment alignment) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(std::move(font));
  label->setTextColor(color);
  label->setBackgroundColor(Color::clear());
  label->setTextAlignment(alignment);
  label->setText(std::move(text));
  return label;
}

std::shared_ptr<Label> Label::wrapping(Point origin, double width, std::string text, Font font, const Color& color) {
  auto label = withText({origin.x, origin.y, width, 0}, std::move(text), std::move(font), color);
  // The line limit and break mode must be set before fitting; with the default limit of 1 the
  // height would be that of a single line.
  label->setNumberOfLines(0);
  label->setLineBreakMode(LineBreakMode::WordWrap);
  label->fitHeightToText();
  return label;
}

}  // namespace platform::ui
