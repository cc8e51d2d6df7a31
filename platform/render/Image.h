#pragma once
// A picture: loaded from the app's resources by name (the "@2x" twin on a scale-2 screen),
// from a file or from bytes (PNG, JPEG or a GIF's first frame, told apart by their content),
// with an optional stretchable form (caps that are not scaled). A picture that does not
// decode is no picture (null), never a crash.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/geometry/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

class Image {
 public:
  // Resource picture "name" ("header.png" or "header"); nothing when it does not exist or
  // is not a plain file name. Its name() is "header.png" either way.
  static std::shared_ptr<Image> named(const std::string& name);
  // Any picture file whatever its name says; nothing when unreadable. A name ending in "@2x"
  // makes it a scale-2 picture.
  static std::shared_ptr<Image> fromFile(const std::filesystem::path& path);
  // A picture from bytes such as a response body, `scale` pixels per point.
  static std::shared_ptr<Image> fromData(std::string_view bytes, double scale = 1);
  // Whether a file name marks a scale-2 picture ("dot@2x.png").
  static bool isDoubleNamed(const std::filesystem::path& path);
  // Pixels from a decoder, ARGB32 premultiplied, `scale` pixels per point.
  static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);

  ~Image();
  // Size in points.
  geometry::Size size() const;
  double scale() const { return scale_; }
  const std::string& name() const { return name_; }

  // Stretchable copy: the left `leftCap` and top `topCap` points stay unscaled; the one
  // column (row) after the cap is stretched and everything right of (below) it is the other
  // cap, unscaled. A cap of 0 scales that direction as a whole.
  std::shared_ptr<Image> stretchableImageWithLeftCapWidth(int leftCap, int topCap) const;
  int leftCapWidth() const { return leftCap_; }
  int topCapHeight() const { return topCap_; }

  cairo_surface_t* surface() const { return surface_; }
  // The picture resampled to exactly this many pixels (kept for the next call of the same
  // size, so a picture shown smaller is filtered once, not every frame). Caller destroys it.
  cairo_surface_t* surfaceScaledTo(int pixelWidth, int pixelHeight) const;

  // Screen scale used to choose "@2x" resources (1 or 2).
  static void setScreenScale(double scale);
  static double screenScale();

 private:
  Image() = default;
  // Decoded once per path; reloaded when the file changed. Resource pictures stay cached.
  static std::shared_ptr<Image> load(const std::filesystem::path& path, double scale, bool keep,
                                     const std::string& name);
  cairo_surface_t* surface_ = nullptr;
  double scale_ = 1;
  int leftCap_ = 0;
  int topCap_ = 0;
  std::string name_;
  mutable std::mutex scaledMutex_;
  mutable cairo_surface_t* scaled_ = nullptr;
};

}  // namespace platform::render
