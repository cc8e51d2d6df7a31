/*
 * Renders a paint callback into an offscreen Cairo image and saves the result as PNG or JPEG. Both
 * public functions share one path: size the surface in pixels, lay the background, run the
 * callback on a canvas measured in points, encode into memory, then hand the bytes to an atomic
 * file write. Since encoding finishes before the file is touched, a failed surface or encoder
 * leaves the disk as it was.
 */
#include "platform/render/Snapshot.h"

#include "platform/foundation/FileSystem.h"

#include <cctype>
#include <cmath>
#include <string>
#include <system_error>

#include <cairo.h>

#include "platform/render/JpegCodec.h"

namespace platform::render {

namespace fs = std::filesystem;

namespace {

constexpr int kJpegQuality = 90;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Matches whatever the case, so "A.JPG" counts. The cast to unsigned char is needed because
// tolower is undefined for negative values.
bool isJpegName(const fs::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".jpg" || ext == ".jpeg";
}

bool write(const std::function<void(Canvas&)>& paint, geometry::Size points, double scale, const fs::path& file,
           const geometry::Color& background, bool jpeg) {
  if (scale <= 0 || points.width <= 0 || points.height <= 0 || file.empty()) return false;
  const int width = static_cast<int>(std::lround(points.width * scale));
  const int height = static_cast<int>(std::lround(points.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // The callback draws in points while the surface counts pixels: 100 points at scale 2 fill 200
  // pixels.
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  if (!background.isClear()) {
    cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
    cairo_paint(cr);
  }
  {
    // The inner scope ends the canvas before the context it draws on is destroyed.
    Canvas canvas(cr);
    if (paint) paint(canvas);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  std::string bytes;
  bool ok = jpeg ? JpegCodec::encode(surface, kJpegQuality, &bytes)
                 : cairo_surface_write_to_png_stream(surface, appendBytes, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) return false;
  // A temporary name beside the file, then a rename: a reader never sees half a picture.
  // Snapshots and generated pictures can be made again, so no sync to disk.
  std::error_code ec;
  return writeFileAtomically(FileSystem::current(), file, bytes, FileAccess::Default, ec, /*sync=*/false);
}

}  // namespace

bool writePNG(const std::function<void(Canvas&)>& paint, geometry::Size points, double scale, const fs::path& file,
              const geometry::Color& background) {
  return write(paint, points, scale, file, background, false);
}

bool writePicture(const std::function<void(Canvas&)>& paint, geometry::Size points, double scale,
                  const fs::path& file, const geometry::Color& background) {
  return write(paint, points, scale, file, background, isJpegName(file));
}

}  // namespace platform::render
