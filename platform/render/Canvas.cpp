/*
 * Draws shapes, pictures and text onto a borrowed cairo context, multiplying the alpha of what it
 * paints by the current opacity. That opacity lives in a stack kept beside cairo's own state:
 * save() pushes onto both and restore() pops both, so the two calls must come in pairs. Clips and
 * translations live in cairo alone. A plain picture shown at half its pixels or less goes through
 * a pre-shrunk copy; otherwise spansFor() cuts it into one to nine parts and paintPart() paints
 * them one after another.
 */
#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <cairo.h>

#include "platform/render/TextEngine.h"

namespace platform::render {

// The stack holds at least one entry from construction on, because restore() refuses to pop the
// last; alpha() and setAlpha() rely on that when they read back(). An entry is the product of the
// factors in force, not the latest factor.
struct Canvas::State {
  std::vector<double> alphas{1.0};  // one per save() level
};

namespace {

void setSource(cairo_t* cr, const geometry::Color& color, double alpha) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a * alpha);
}

void roundedRectPath(cairo_t* cr, const geometry::Rect& r, double radius) {
  // Half the shorter side is the limit, or neighbouring arcs would overlap: a 40 × 10 rectangle
  // asked for radius 8 gets 5. Negative radii, which strokeRoundedRect() passes when the line is
  // thick, become 0.
  radius = std::max(0.0, std::min(radius, std::min(r.width, r.height) / 2));
  // Without a fresh sub-path the first arc would be joined by a line to an earlier current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.x + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Draws the pixel rectangle (sx, sy, sw, sh) of `surface` scaled onto `dest` (points). Edges are
// padded, not blended with transparency, so a stretched strip keeps its colour up to the border.
// Bilinear: the box filter cairo picks for shrinking is many times slower, and pictures shown
// much smaller come pre-shrunk (Image::surfaceScaledTo).
void paintPart(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh,
               const geometry::Rect& dest, double alpha) {
  // An empty span would make a scale factor below zero or infinite, which puts a cairo context
  // into an error state. The middle part of a squeezed nine-part picture arrives here like that.
  if (sw <= 0 || sh <= 0 || dest.width <= 0 || dest.height <= 0) return;
  const bool whole = sx == 0 && sy == 0 && sw == cairo_image_surface_get_width(surface) &&
                     sh == cairo_image_surface_get_height(surface);
  // A sub-surface keeps padding and filtering inside this part, so pixels of its neighbours do not
  // bleed into the edges. For the whole picture another reference will do, and both cases end in
  // the same destroy.
  cairo_surface_t* part = whole ? cairo_surface_reference(surface) : cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
  cairo_save(cr);
  cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(cr);
  // The clip above is in points and has to come before this. From here on one unit is a source
  // pixel: a strip of 20 pixels on 50 points is scaled by 2.5.
  cairo_translate(cr, dest.x, dest.y);
  cairo_scale(cr, dest.width / sw, dest.height / sh);
  cairo_set_source_surface(cr, part, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

// Pixels `dest` covers on the target, when the transform only scales and moves.
bool devicePixels(cairo_t* cr, const geometry::Rect& dest, int* width, int* height) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Under rotation or shear there is no plain width and height in pixels; drawImage() then skips
  // the shrunken copy.
  if (m.xy != 0 || m.yx != 0) return false;
  double sx = 1, sy = 1;
  // The matrix does not include the surface's device scale, so it is multiplied in: 100 points on
  // a device scale of 2 cover 200 pixels.
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
  *width = static_cast<int>(std::lround(std::abs(dest.width * m.xx * sx)));
  *height = static_cast<int>(std::lround(std::abs(dest.height * m.yy * sy)));
  return *width > 0 && *height > 0;
}

// One axis of a nine-part picture: the source and destination spans of the three parts.
struct Span {
  double src, srcLength, dest, destLength;
};

// Cuts one axis into a leading cap, a strip one unit long that stretches, and a trailing cap with
// the rest. Length 21 with cap 10 on a destination of 50 maps 0–10, 10–11 and 11–21 to 0–10, 10–40
// and 40–50. With no cap, or one that covers the whole length, the axis is a single span.
std::vector<Span> spansFor(double length, double cap, double destLength) {
  if (cap <= 0 || length <= cap) return {{0, length, 0, destLength}};
  const double far = std::max(0.0, length - cap - 1);
  double first = cap, last = far;
  // Too small for both caps: they shrink in proportion and nothing stretches.
  if (destLength < cap + far) {
    // Caps of 10 and 10 on a destination of 15 give f = 0.75, so 7.5 for each and 0 for the strip.
    double f = destLength / (cap + far);
    first = cap * f;
    last = far * f;
  }
  return {{0, cap, 0, first},
          {cap, length - cap - far, first, destLength - first - last},
          {length - far, far, destLength - last, last}};
}

}  // namespace

Canvas::Canvas(cairo_t* cr) : cr_(cr), state_(std::make_unique<State>()) {}
// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
Canvas::~Canvas() = default;

void Canvas::save() {
  cairo_save(cr_);
  state_->alphas.push_back(state_->alphas.back());
}

void Canvas::restore() {
  if (state_->alphas.size() <= 1) return;  // unbalanced restore: ignore rather than corrupt cairo's stack
  state_->alphas.pop_back();
  cairo_restore(cr_);
}

void Canvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void Canvas::clipRect(const geometry::Rect& rect) {
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr_);
}

// Calls on one level accumulate: 0.5 twice gives 0.25, and opacity cannot rise again before
// restore().
void Canvas::setAlpha(double alpha) { state_->alphas.back() *= std::clamp(alpha, 0.0, 1.0); }
double Canvas::alpha() const { return state_->alphas.back(); }

void Canvas::fillRect(const geometry::Rect& rect, const geometry::Color& color) {
  setSource(cr_, color, alpha());
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  cairo_fill(cr_);
}

void Canvas::strokeRect(const geometry::Rect& rect, const geometry::Color& color, double lineWidth) {
  setSource(cr_, color, alpha());
  cairo_set_line_width(cr_, lineWidth);
  // Inset by half the line so the stroke stays inside the rectangle.
  double h = lineWidth / 2;
  cairo_rectangle(cr_, rect.x + h, rect.y + h, rect.width - lineWidth, rect.height - lineWidth);
  cairo_stroke(cr_);
}

void Canvas::clipRoundedRect(const geometry::Rect& rect, double radius) {
  roundedRectPath(cr_, rect, radius);
  cairo_clip(cr_);
}

void Canvas::fillRoundedRect(const geometry::Rect& rect, double radius, const geometry::Color& color) {
  setSource(cr_, color, alpha());
  roundedRectPath(cr_, rect, radius);
  cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(const geometry::Rect& rect, double radius, const geometry::Color& color, double lineWidth) {
  setSource(cr_, color, alpha());
  cairo_set_line_width(cr_, lineWidth);
  double h = lineWidth / 2;
  // The path runs along the middle of the line, so the radius shrinks by half the line as well:
  // radius 8 with a line of 2 is drawn at 7, and the outer edge keeps 8.
  roundedRectPath(cr_, {rect.x + h, rect.y + h, rect.width - lineWidth, rect.height - lineWidth}, radius - h);
  cairo_stroke(cr_);
}

void Canvas::fillEllipse(const geometry::Rect& rect, const geometry::Color& color) {
  if (rect.width <= 0 || rect.height <= 0) return;
  setSource(cr_, color, alpha());
  cairo_save(cr_);
  cairo_translate(cr_, rect.x + rect.width / 2, rect.y + rect.height / 2);
  cairo_scale(cr_, rect.width / 2, rect.height / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  // The matrix can go back before the fill because cairo's path is not part of the saved state;
  // the circle has already become an ellipse in it.
  cairo_restore(cr_);
  cairo_fill(cr_);
}

void Canvas::drawLine(geometry::Point from, geometry::Point to, const geometry::Color& color, double width) {
  setSource(cr_, color, alpha());
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  cairo_stroke(cr_);
}

void Canvas::drawImage(const Image& image, const geometry::Rect& dest) {
  cairo_surface_t* surface = image.surface();
  if (!surface || dest.width <= 0 || dest.height <= 0) return;
  const double scale = image.scale();
  const geometry::Size size = image.size();
  const int pixelWidth = cairo_image_surface_get_width(surface), pixelHeight = cairo_image_surface_get_height(surface);
  int width = 0, height = 0;
  // A 400-pixel picture covering 200 device pixels takes this branch, one covering 201 does not
  // unless its other axis qualifies. Stretchable pictures stay out, since shrinking them whole
  // would shrink their caps too.
  if (image.leftCapWidth() == 0 && image.topCapHeight() == 0 && devicePixels(cr_, dest, &width, &height) &&
      (2 * width <= pixelWidth || 2 * height <= pixelHeight)) {
    cairo_surface_t* small = image.surfaceScaledTo(width, height);
    paintPart(cr_, small, 0, 0, width, height, dest, alpha());
    cairo_surface_destroy(small);
    return;
  }
  // Spans are worked out in points, and the source side turns into pixels when painting: at scale
  // 2 a cap of 10 points reads 20 pixels.
  const auto columns = spansFor(size.width, image.leftCapWidth(), dest.width);
  const auto rows = spansFor(size.height, image.topCapHeight(), dest.height);
  for (const Span& row : rows)
    for (const Span& column : columns)
      paintPart(cr_, surface, column.src * scale, row.src * scale, column.srcLength * scale, row.srcLength * scale,
                {dest.x + column.dest, dest.y + row.dest, column.destLength, row.destLength}, alpha());
}

void Canvas::drawPatternImage(const Image& image, const geometry::Rect& dest) {
  if (!image.surface() || dest.width <= 0 || dest.height <= 0) return;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t matrix;
  // A pattern matrix leads from drawing space to picture pixels, and the translation added last
  // applies first: at scale 2, a point 5 to the right of dest.x reads pixel column 10.
  cairo_matrix_init_scale(&matrix, image.scale(), image.scale());
  cairo_matrix_translate(&matrix, -dest.x, -dest.y);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_save(cr_);
  cairo_set_source(cr_, pattern);
  cairo_rectangle(cr_, dest.x, dest.y, dest.width, dest.height);
  cairo_clip(cr_);
  cairo_paint_with_alpha(cr_, alpha());
  cairo_restore(cr_);
  cairo_pattern_destroy(pattern);
}

geometry::Size Canvas::drawText(std::string_view text, const geometry::Rect& box, const Font& font, const geometry::Color& color,
                          TextAlignment alignment, LineBreakMode mode, int numberOfLines) {
  // The request below carries no colour, so the context's source has to be set before it.
  setSource(cr_, color, alpha());
  return TextEngine::shared().draw(cr_, box.x, box.y,
                                   TextRequest{.text = text,
                                               .font = font,
                                               .width = box.width,
                                               .height = box.height,
                                               .mode = mode,
                                               .numberOfLines = numberOfLines,
                                               .alignment = alignment});
}

}  // namespace platform::render
