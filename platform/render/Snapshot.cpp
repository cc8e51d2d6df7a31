#include "platform/render/Snapshot.h"

#include <atomic>
#include <cmath>
#include <string>
#include <system_error>
#include <unistd.h>

#include <cairo.h>

namespace platform::render {

namespace fs = std::filesystem;

bool writePNG(const std::function<void(Canvas&)>& paint, geometry::Size points, double scale, const fs::path& file,
              const geometry::Color& background) {
  if (scale <= 0 || points.width <= 0 || points.height <= 0 || file.empty()) return false;
  const int width = static_cast<int>(std::lround(points.width * scale));
  const int height = static_cast<int>(std::lround(points.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  if (!background.isClear()) {
    cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
    cairo_paint(cr);
  }
  {
    Canvas canvas(cr);
    if (paint) paint(canvas);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  bool ok = cairo_surface_write_to_png(surface, temp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (ok) {
    fs::rename(temp, file, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp, ec);
  return ok;
}

}  // namespace platform::render
