#pragma once
// The button a bar makes for a bar item (bordered, done, plain, or the back button's arrow
// shape), drawn in the bar's tint.

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

class BarItemButton : public Control {
 public:
  enum class Shape { Plain, Bordered, Done, Back };

  explicit BarItemButton(Shape shape);

  Shape shape() const { return shape_; }
  void setShape(Shape shape);
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  void setImage(std::shared_ptr<render::Image> image);
  // Drawn instead of a title (add, compose …).
  void setGlyph(std::optional<BarButtonSystemItem> glyph);
  void setBarLook(BarKind kind, BarStyle style, std::optional<Color> tint);

  Size sizeThatFits(Size size) const override;
  void draw(render::Canvas& canvas) const override;
  std::string displayedText() const override { return title_; }
  const char* className() const override { return "BarItemButton"; }

 private:
  Color fillColor() const;

  Shape shape_;
  std::string title_;
  std::shared_ptr<render::Image> image_;
  std::optional<BarButtonSystemItem> glyph_;
  BarKind kind_ = BarKind::NavigationBar;
  BarStyle barStyle_ = BarStyle::Default;
  std::optional<Color> tint_;
};

}  // namespace platform::ui
