/*
 * Paints placeholders, solar-term boards and guide scenes on offscreen RGB24 surfaces and writes
 * them out as picture files. A still picture is painted, its context is released, and savePicture
 * then encodes it by file extension and refuses a result that is too small. A guide with a ".gif"
 * name takes another route: its frames are painted on separate surfaces, encoded together and held
 * to the same size limit. The functions own the surfaces they create and destroy them whether or
 * not the picture came out.
 */
#include "pictures/ContentPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pictures/GifEncoder.h"
#include "pictures/SolarTermArt.h"
#include "platform/render/JpegCodec.h"

namespace tavemo::pictures::art {

namespace fs = std::filesystem;

namespace {

// FNV-1a over the bytes, relying on unsigned wrap-around. Reading them as unsigned char keeps
// UTF-8 bytes above 127 from being sign-extended, so a text hashes alike on every platform.
std::uint32_t hashOf(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

constexpr int kJpegQuality = 88;

// Writes the surface in the format its name says; a file that the app would take for a broken
// download is a failure.
bool savePicture(cairo_surface_t* surface, const fs::path& file) {
  std::error_code ec;
  bool ok = false;
  if (file.extension() == ".jpg") {
    std::string bytes;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Nothing is written unless encoding succeeded, and the flush brings a late write error into
    // the stream's state before that state becomes the result.
    ok = platform::render::JpegCodec::encode(surface, kJpegQuality, &bytes) &&
         out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
  } else {
    ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  if (ok && fs::file_size(file, ec) < kMinimumPictureBytes) {
    std::fprintf(stderr, "%s: only %ju bytes\n", file.c_str(), static_cast<std::uintmax_t>(fs::file_size(file, ec)));
    return false;
  }
  return ok;
}

// Undoes the sRGB transfer curve for a channel from 0 to 1, as luminance weights apply to linear
// light: 0.5 becomes about 0.214.
double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Mean relative luminance of the rows [top, bottom) of an RGB24 surface.
double meanLuminance(cairo_surface_t* surface, int top, int bottom) {
  // Cairo may hold back drawing, so the surface is flushed before its memory is read.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int width = cairo_image_surface_get_width(surface), stride = cairo_image_surface_get_stride(surface);
  double sum = 0;
  for (int y = top; y < bottom; ++y) {
    // The stride counts bytes and may exceed the row's pixels, so it is applied before the cast to
    // 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t px = row[x];
      sum += 0.2126 * linear(((px >> 16) & 0xff) / 255.0) + 0.7152 * linear(((px >> 8) & 0xff) / 255.0) +
             0.0722 * linear((px & 0xff) / 255.0);
    }
  }
  // The range must hold at least one row, or this divides by zero.
  return sum / (static_cast<double>(width) * (bottom - top));
}

// The board shows the band from 50 to 220 points of the picture under white text; brighter
// than this on average, white would stand at less than 3 : 1 against it.
constexpr double kBrightestBand = 0.3;

}  // namespace

bool drawPlaceholder(const Placeholder& p, const fs::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  cairo_t* cr = cairo_create(surface);
  std::uint32_t h = hashOf(p.label);
  // Three bytes of the hash set the channels within bounds: red 0.35 to 0.85, green 0.45 to 0.9,
  // blue 0.3 to 0.8. The same label thus gets the same colour on each run.
  double r = 0.35 + (h & 0xff) / 255.0 * 0.5, g = 0.45 + ((h >> 8) & 0xff) / 255.0 * 0.45,
         b = 0.3 + ((h >> 16) & 0xff) / 255.0 * 0.5;
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, p.width, p.height);
  cairo_pattern_add_color_stop_rgb(ground, 0, r, g, b);
  cairo_pattern_add_color_stop_rgb(ground, 1, r * 0.6, g * 0.6, b * 0.6);
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);
  // A light grain keeps even the smallest picture above the app's size test.
  std::uint32_t seed = hashOf(p.path);
  // One dot per 12 pixels up to 600: a 60 × 60 picture gets 300, and 100 × 100 would give 833 but
  // is capped.
  int dots = std::min(p.width * p.height / 12, 600);
  for (int i = 0; i < dots; ++i) {
    // A linear congruential step, wrapping at 32 bits. Its lowest bits repeat after short cycles,
    // so coordinates are taken from the bits above the lowest eight.
    seed = seed * 1664525u + 1013904223u;
    int x = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(p.width));
    seed = seed * 1664525u + 1013904223u;
    int y = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(p.height));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08 + (seed & 0x0f) / 100.0);
    cairo_rectangle(cr, x, y, 1, 1);
    cairo_fill(cr);
  }
  double size = std::min(p.width, p.height);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_arc(cr, p.width / 2.0, p.height / 2.0, size * 0.32, 0, 6.283185307);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size * 0.3);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, p.label.c_str(), &extents);
  cairo_set_source_rgb(cr, r * 0.5, g * 0.5, b * 0.5);
  // Centres the ink rather than the text origin. In a width of 100, ink 40 wide with a bearing of
  // 3 puts the origin at 27 and the ink from 30 to 70.
  cairo_move_to(cr, (p.width - extents.width) / 2 - extents.x_bearing, (p.height - extents.height) / 2 - extents.y_bearing);
  cairo_show_text(cr, p.label.c_str());
  cairo_destroy(cr);
  bool ok = savePicture(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

bool drawSolarTermPicture(int id, int scale, const fs::path& file) {
  const int side = kSolarTermSide * scale;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
  cairo_t* cr = cairo_create(surface);
  // The scene is painted in unscaled units at either scale; the luminance rows below are real
  // pixels and need the factor themselves, 100 to 440 at scale 2.
  cairo_scale(cr, scale, scale);
  bool ok = paintSolarTerm(cr, id) && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  double band = ok ? meanLuminance(surface, 50 * scale, 220 * scale) : 0;
  // At the limit, white text has a contrast of 1.05 / (0.3 + 0.05) = 3, which still passes. A
  // failed painting counts as 0 here and skips this message.
  if (band > kBrightestBand) {
    std::fprintf(stderr, "%s: too bright under the board's white text (%.2f)\n", file.c_str(), band);
    ok = false;
  }
  ok = ok && savePicture(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

bool drawOnSurface(int width, int height, const fs::path& file, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  // A Cairo error sticks to its context, so one check after painting covers the calls before it;
  // it must be read before the context is destroyed.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  ok = ok && savePicture(surface, file);
  cairo_surface_destroy(surface);
  return ok;
}

bool drawScenePicture(const nlohmann::json& art, int width, int height, const FoodLookup& foods,
                      const fs::path& file) {
  std::string error;
  if (file.extension() == ".gif") {
    const int frames = sceneArtFrames(art);
    std::vector<cairo_surface_t*> surfaces;
    bool ok = true;
    for (int f = 0; ok && f < frames; ++f) {
      // The surface joins the list before it is painted, so the clean-up loop also frees a frame
      // whose painting failed.
      surfaces.push_back(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
      cairo_t* cr = cairo_create(surfaces.back());
      ok = paintSceneArt(cr, art, width, height, f, foods, error);
      cairo_destroy(cr);
    }
    ok = ok && writeGif(surfaces, art.value("delay", 12), file);
    for (auto* s : surfaces) cairo_surface_destroy(s);
    std::error_code ec;
    ok = ok && fs::file_size(file, ec) >= kMinimumPictureBytes;
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return ok;
  }
  bool ok = true;
  // The callback returns nothing, so the scene's own result comes out through the captured ok,
  // while drawn reports Cairo and file errors. Success needs both.
  bool drawn = drawOnSurface(width, height, file, [&](cairo_t* cr) {
    ok = paintSceneArt(cr, art, width, height, 0, foods, error);
  });
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
  return ok && drawn;
}

}  // namespace tavemo::pictures::art
