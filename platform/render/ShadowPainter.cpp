#include "platform/render/ShadowPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"

namespace platform::render {

namespace {

using geometry::Color;
using geometry::Rect;

// Offscreen masks larger than this (pixels a side) are not drawn: no shadow beats a huge allocation.
constexpr int kMaxMaskSide = 4096;

// One box pass along a line of `count` samples `step` apart, window 2 * half + 1, edges read as 0.
void boxLine(std::uint8_t* data, int count, int step, int half, std::vector<std::uint8_t>& line) {
  line.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) line[static_cast<std::size_t>(i)] = data[i * step];
  const int window = 2 * half + 1;
  int sum = 0;
  for (int i = 0; i <= half && i < count; ++i) sum += line[static_cast<std::size_t>(i)];
  for (int i = 0; i < count; ++i) {
    data[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
    const int in = i + half + 1, out = i - half;
    if (in < count) sum += line[static_cast<std::size_t>(in)];
    if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
  }
}

// Blurs an A8 surface in place; `pixels` is the blur radius in device pixels.
void blurAlpha(cairo_surface_t* mask, double pixels) {
  const int half = static_cast<int>(std::lround(pixels / 2));
  if (half <= 0) return;
  cairo_surface_flush(mask);
  std::uint8_t* data = cairo_image_surface_get_data(mask);
  const int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  std::vector<std::uint8_t> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) boxLine(data + y * stride, width, 1, half, line);
    for (int x = 0; x < width; ++x) boxLine(data + x, height, stride, half, line);
  }
  cairo_surface_mark_dirty(mask);
}

double deviceScale(cairo_t* cr) {
  double dx = 1, dy = 0;
  cairo_user_to_device_distance(cr, &dx, &dy);
  return std::max(1.0, std::hypot(dx, dy));
}

// The alpha of `paint` over `area` grown by `pad`, at `scale` pixels per point, blurred.
cairo_surface_t* blurredMask(const Rect& area, double pad, double scale, double radius,
                             const std::function<void(Canvas&)>& paint) {
  const int width = static_cast<int>(std::ceil((area.width + 2 * pad) * scale));
  const int height = static_cast<int>(std::ceil((area.height + 2 * pad) * scale));
  if (width <= 0 || height <= 0 || width > kMaxMaskSide || height > kMaxMaskSide) return nullptr;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  cairo_t* cr = cairo_create(mask);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, pad - area.x, pad - area.y);
  {
    Canvas offscreen(cr);
    paint(offscreen);
  }
  cairo_destroy(cr);
  blurAlpha(mask, radius * scale);
  return mask;
}

struct TileKey {
  double r, g, b, a, radius, corner, scale;
  bool operator<(const TileKey& o) const {
    return std::tie(r, g, b, a, radius, corner, scale) < std::tie(o.r, o.g, o.b, o.a, o.radius, o.corner, o.scale);
  }
};

struct Tile {
  std::shared_ptr<Image> image;  // stretchable, the middle row and column stretched
  double pad = 0;                // points the tile reaches beyond the rectangle
  double core = 0;               // side of the rectangle the tile was blurred from
};

std::mutex tileMutex;
std::map<TileKey, Tile>& tiles() {
  static std::map<TileKey, Tile> cache;
  return cache;
}

Tile makeTile(const TileKey& key) {
  Tile tile;
  tile.pad = std::ceil(ShadowPainter::spread(key.radius));
  // Far enough from every edge that the middle row and column of the blur are flat.
  const double cap = std::ceil(key.corner + ShadowPainter::spread(key.radius)) + 1;
  tile.core = 2 * cap + 1;
  Rect shape{0, 0, tile.core, tile.core};
  cairo_surface_t* mask = blurredMask(shape, tile.pad, key.scale, key.radius, [&](Canvas& c) {
    if (key.corner > 0) c.fillRoundedRect(shape, key.corner, Color::black());
    else c.fillRect(shape, Color::black());
  });
  if (!mask) return tile;
  cairo_surface_t* coloured = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(mask),
                                                         cairo_image_surface_get_height(mask));
  cairo_t* cr = cairo_create(coloured);
  cairo_set_source_rgba(cr, key.r, key.g, key.b, key.a);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(mask);
  auto image = Image::fromSurface(coloured, key.scale);
  cairo_surface_destroy(coloured);
  const int capPoints = static_cast<int>(tile.pad + cap);
  if (image) tile.image = image->stretchableImageWithLeftCapWidth(capPoints, capPoints);
  return tile;
}

}  // namespace

double ShadowPainter::spread(double radius) { return radius > 0 ? 1.5 * radius + 1 : 0; }

void ShadowPainter::drawRectShadow(Canvas& canvas, const Rect& rect, double cornerRadius, const ShadowStyle& style) {
  if (style.color.isClear() || rect.width <= 0 || rect.height <= 0) return;
  const double scale = deviceScale(canvas.context());
  const TileKey key{style.color.r, style.color.g, style.color.b, style.color.a,
                    std::max(0.0, style.radius), std::max(0.0, cornerRadius), scale};
  Tile tile;
  {
    std::lock_guard<std::mutex> lock(tileMutex);
    auto& cache = tiles();
    auto found = cache.find(key);
    if (found == cache.end()) {
      if (cache.size() >= 64) cache.clear();  // styles are few; never grow without bound
      found = cache.emplace(key, makeTile(key)).first;
    }
    tile = found->second;
  }
  Rect moved{rect.x + style.offset.x, rect.y + style.offset.y, rect.width, rect.height};
  if (!tile.image || rect.width < tile.core || rect.height < tile.core) {
    // Smaller than the tile's flat middle: blur this one rectangle itself.
    drawContentShadow(canvas, rect, style, [&](Canvas& c) {
      if (cornerRadius > 0) c.fillRoundedRect(rect, cornerRadius, Color::black());
      else c.fillRect(rect, Color::black());
    });
    return;
  }
  const Rect area{moved.x - tile.pad, moved.y - tile.pad, moved.width + 2 * tile.pad, moved.height + 2 * tile.pad};
  // The opaque shape is drawn over its shadow: lay the tile only round it, not under it, so a
  // large view costs its edges and not its area.
  const double c = std::max(0.0, cornerRadius);
  const double left = std::max(area.x, std::ceil(rect.x + c)), top = std::max(area.y, std::ceil(rect.y + c));
  const double right = std::min(area.maxX(), std::floor(rect.maxX() - c));
  const double bottom = std::min(area.maxY(), std::floor(rect.maxY() - c));
  if (right <= left || bottom <= top) {
    canvas.drawImage(*tile.image, area);
    return;
  }
  const Rect bands[] = {{area.x, area.y, area.width, top - area.y},
                        {area.x, bottom, area.width, area.maxY() - bottom},
                        {area.x, top, left - area.x, bottom - top},
                        {right, top, area.maxX() - right, bottom - top}};
  for (const Rect& band : bands) {
    if (band.width <= 0 || band.height <= 0) continue;
    canvas.save();
    canvas.clipRect(band);
    canvas.drawImage(*tile.image, area);
    canvas.restore();
  }
}

void ShadowPainter::drawContentShadow(Canvas& canvas, const Rect& area, const ShadowStyle& style,
                                      const std::function<void(Canvas&)>& paint) {
  if (style.color.isClear() || area.width <= 0 || area.height <= 0) return;
  cairo_t* cr = canvas.context();
  const double scale = deviceScale(cr);
  const double pad = std::ceil(spread(style.radius));
  cairo_surface_t* mask = blurredMask(area, pad, scale, style.radius, paint);
  if (!mask) return;
  cairo_save(cr);
  cairo_translate(cr, area.x - pad + style.offset.x, area.y - pad + style.offset.y);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_rgba(cr, style.color.r, style.color.g, style.color.b, style.color.a * canvas.alpha());
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

}  // namespace platform::render
