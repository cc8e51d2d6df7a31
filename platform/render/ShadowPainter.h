#pragma once
// Soft shadows: a blurred copy of a shape in one colour, laid under the shape. The blur is
// three box passes, close to a Gaussian whose deviation is half the radius.

#include <functional>

#include "platform/geometry/Geometry.h"

namespace platform::render {

class Canvas;

struct ShadowStyle {
  geometry::Color color = geometry::Color::black();  // the opacity is folded into color.a
  geometry::Point offset;
  double radius = 0;
};

class ShadowPainter {
 public:
  // The shadow of a filled (rounded) rectangle: a blurred tile made once per style and
  // stretched to the rectangle, so it costs one picture draw per frame.
  static void drawRectShadow(Canvas& canvas, const geometry::Rect& rect, double cornerRadius, const ShadowStyle& style);
  // The shadow of whatever `paint` draws inside `area` (canvas coordinates): its alpha is drawn
  // offscreen, blurred and laid down in the shadow colour.
  static void drawContentShadow(Canvas& canvas, const geometry::Rect& area, const ShadowStyle& style,
                                const std::function<void(Canvas&)>& paint);
  // How far the blur reaches beyond the shape, in points.
  static double spread(double radius);
};

}  // namespace platform::render
