/*
 * Lets a test draw through a Canvas in points and then examine the resulting pixels. The surface,
 * the cairo context and the canvas are created in that order and released in reverse. Reading
 * flushes cairo first and converts points to pixels with the scale, so drawing and checking can
 * alternate on one object.
 */
#pragma once
// A white offscreen surface in points at scale 1 or 2 for drawing tests, read back per pixel.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/render/Canvas.h"

namespace platform::render::test {

// near() ignores alpha, so a fully transparent pixel, which at() returns as zeros, counts as near
// black. Check the alpha separately where that matters.
struct Rgba {
  int r, g, b, a;
  bool near(int R, int G, int B, int tolerance = 8) const {
    return std::abs(r - R) <= tolerance && std::abs(g - G) <= tolerance && std::abs(b - B) <= tolerance;
  }
};

class PixelSurface {
 public:
  PixelSurface(double widthPoints, double heightPoints, double scale, bool white = true)
      : scale_(scale),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(widthPoints * scale),
                                            static_cast<int>(heightPoints * scale))) {
    // With the device scale set, drawing coordinates are points, while the surface's own width,
    // height and data stay in pixels.
    cairo_surface_set_device_scale(surface_, scale, scale);
    cr_ = cairo_create(surface_);
    if (white) {
      cairo_set_source_rgb(cr_, 1, 1, 1);
      cairo_paint(cr_);
    }
    canvas_ = std::make_unique<Canvas>(cr_);
  }
  ~PixelSurface() {
    // The canvas was built on cr_, so it goes before the context it draws with.
    canvas_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // A copy would hold the same raw cairo pointers and release them a second time.
  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  Canvas& canvas() { return *canvas_; }
  double scale() const { return scale_; }

  // The pixel under the point (x, y), un-premultiplied.
  Rgba at(double x, double y) {
    cairo_surface_flush(surface_);
    // Rounds down to the pixel that contains the point: 14.6 at scale 2 is 29.2, so pixel 29. The
    // point must lie inside the surface.
    int px = static_cast<int>(std::floor(x * scale_)), py = static_cast<int>(std::floor(y * scale_));
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + py * cairo_image_surface_get_stride(surface_) + px * 4);
    int a = v >> 24;
    // Cairo stores colours multiplied by alpha. A stored 64 at alpha 128 becomes 64 * 255 / 128 =
    // 127, and alpha 0 gives 0 instead of dividing by zero.
    auto un = [a](int c) { return a ? std::min(255, c * 255 / a) : 0; };
    return {un((v >> 16) & 255), un((v >> 8) & 255), un(v & 255), a};
  }

  // Smallest rectangle in points holding every pixel darker than mid grey (text ink).
  geometry::Rect inkBounds() {
    cairo_surface_flush(surface_);
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Starts inside out so that the first dark pixel sets all four limits. A maxX still at -1
    // means that no ink was found, and the result is an empty rectangle.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        // Only green is compared, which is enough for black or grey text on white. A transparent
        // pixel has green 0 and would count as ink, so the surface needs its white background.
        if (((v >> 8) & 255) < 128) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
    if (maxX < 0) return {};
    // The limits are inclusive, hence the + 1: pixels 10 to 19 at scale 2 give an origin of 5 and
    // a width of 5 points.
    return {minX / scale_, minY / scale_, (maxX + 1 - minX) / scale_, (maxY + 1 - minY) / scale_};
  }

 private:
  double scale_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::unique_ptr<Canvas> canvas_;
};

}  // namespace platform::render::test
