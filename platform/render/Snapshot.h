#pragma once
// Paints into an offscreen picture of `points` at `scale` pixels per point and writes it as PNG
// (written to a temporary name beside the file, then renamed, so a reader never sees half a file).
// Pictures chosen by Image::named follow Image::screenScale(), which the caller sets.

#include <filesystem>
#include <functional>

#include "platform/geometry/Geometry.h"
#include "platform/render/Canvas.h"

namespace platform::render {

// Answers false (and leaves no file) when the surface cannot be made or the file not written.
// A clear background leaves the picture transparent.
bool writePNG(const std::function<void(Canvas&)>& paint, geometry::Size points, double scale,
              const std::filesystem::path& file, const geometry::Color& background = geometry::Color::white());
// The same, written as JPEG when the file is named ".jpg" or ".jpeg" (a clear background
// becomes white there: JPEG has no transparency), as PNG otherwise.
bool writePicture(const std::function<void(Canvas&)>& paint, geometry::Size points, double scale,
                  const std::filesystem::path& file, const geometry::Color& background = geometry::Color::white());

}  // namespace platform::render
