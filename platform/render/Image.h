#pragma once
// A picture: loaded from the app's resources by name (the "@2x" twin on a scale-2 screen)
// or from a file, with an optional stretchable form (caps that are not scaled).

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

class Image {
 public:
  // Resource picture "name" ("header.png" or "header"); nothing when it does not exist.
  static std::shared_ptr<Image> named(const std::string& name);
  // Any PNG file (GIF frames come through their own decoder); nothing when unreadable.
  static std::shared_ptr<Image> fromFile(const std::filesystem::path& path);
  // Pixels from a decoder, ARGB32 premultiplied, `scale` pixels per point.
  static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);

  ~Image();
  // Size in points.
  ui::Size size() const;
  double scale() const { return scale_; }
  const std::string& name() const { return name_; }

  // Stretchable copy: the left `leftCap` and top `topCap` points stay unscaled, as do the
  // same widths on the right and bottom (one row/column beyond the cap is stretched).
  std::shared_ptr<Image> stretchableImageWithLeftCapWidth(int leftCap, int topCap) const;
  int leftCapWidth() const { return leftCap_; }
  int topCapHeight() const { return topCap_; }

  cairo_surface_t* surface() const { return surface_; }

  // Screen scale used to choose "@2x" resources (1 or 2).
  static void setScreenScale(double scale);
  static double screenScale();

 private:
  Image() = default;
  cairo_surface_t* surface_ = nullptr;
  double scale_ = 1;
  int leftCap_ = 0;
  int topCap_ = 0;
  std::string name_;
};

}  // namespace platform::render
