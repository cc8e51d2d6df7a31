#pragma once
// Drawing surface for views, in points: Cairo underneath, at scale 1 or 2.
// Views draw themselves through it; the painter walks the tree with save/translate/clip.

#include <memory>
#include <string_view>

#include "platform/geometry/Geometry.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"

typedef struct _cairo cairo_t;

namespace platform::render {

class Canvas {
 public:
  explicit Canvas(cairo_t* cr);  // does not take ownership
  ~Canvas();

  void save();
  void restore();
  void translate(double dx, double dy);
  void clipRect(const geometry::Rect& rect);
  void clipRoundedRect(const geometry::Rect& rect, double radius);
  // Multiplies the current opacity (undone by restore()).
  void setAlpha(double alpha);
  double alpha() const;

  void fillRect(const geometry::Rect& rect, const geometry::Color& color);
  void strokeRect(const geometry::Rect& rect, const geometry::Color& color, double lineWidth);
  void fillRoundedRect(const geometry::Rect& rect, double radius, const geometry::Color& color);
  void strokeRoundedRect(const geometry::Rect& rect, double radius, const geometry::Color& color, double lineWidth);
  void fillEllipse(const geometry::Rect& rect, const geometry::Color& color);
  void drawLine(geometry::Point from, geometry::Point to, const geometry::Color& color, double width);

  // Scaled to `dest`; a stretchable image keeps its caps unscaled.
  void drawImage(const Image& image, const geometry::Rect& dest);
  // Tiled from the rectangle's origin (a view's pattern background).
  void drawPatternImage(const Image& image, const geometry::Rect& dest);

  // Text laid out in `box` (wrapped at its width) with the given alignment, line-break mode and
  // line limit (0 = none); vertically from the top. Answers the size used.
  geometry::Size drawText(std::string_view text, const geometry::Rect& box, const Font& font, const geometry::Color& color,
                    TextAlignment alignment = TextAlignment::Left,
                    LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);

  cairo_t* context() const { return cr_; }

 private:
  cairo_t* cr_;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::render
