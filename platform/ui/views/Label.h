#pragma once
// A read-only text: font by name and size, colour, shadow, alignment, line limit and
// line-break mode; centred vertically in its bounds like the phone's labels.

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Font.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

using render::Font;
using render::LineBreakMode;
using render::TextAlignment;

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  // Used while the label is highlighted (inside a highlighted cell); the text colour otherwise.
  const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color);
  // No shadow while the shadow colour is clear.
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many lines as the height allows.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // The text's size: on one line for single-line labels, wrapped at the given width otherwise.
  Size sizeThatFits(Size size) const override;
  // Keeps the width and takes the height of the text laid out at it.
  void fitHeightToText();

  // Shared helpers of the screens.
  // The height of `text` wrapped at `width` in `font` (0 for no text), as the text measurer
  // lays it out.
  static double heightForText(const std::string& text, const Font& font, double width);
  // A clear label at `frame` with one line of text.
  static std::shared_ptr<Label> withText(const Rect& frame, std::string text, Font font, const Color& color,
                                         TextAlignment alignment = TextAlignment::Left);
  // A clear label at `origin`, `width` wide, on as many lines as its text needs and as high.
  static std::shared_ptr<Label> wrapping(Point origin, double width, std::string text, Font font, const Color& color);
  void draw(render::Canvas& canvas) const override;
  void setHighlighted(bool highlighted) override;
  std::string displayedText() const override { return text_; }
  const char* className() const override { return "Label"; }

 private:
  std::string text_;
  Font font_ = Font::systemFontOfSize(17);
  Color textColor_ = Color::black();
  std::optional<Color> highlightedTextColor_;
  Color shadowColor_ = Color::clear();
  Size shadowOffset_{0, -1};
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  bool enabled_ = true;
};

}  // namespace platform::ui
