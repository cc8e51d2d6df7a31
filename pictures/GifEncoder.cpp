/*
 * Encodes cairo image frames as one looping GIF, reducing their colours to a fixed cube. writeGif
 * checks the frames, opens the file and writes the screen description, the loop extension and
 * then, per frame, a timing block, an image header and the pixel rows. indexOf and palette rely on
 * the same index formula, so a change to the cube's order must be made in both. A failed write
 * skips the remaining ones through ok, while the colour map and the file handle are still
 * released.
 */
#include "pictures/GifEncoder.h"

#include <gif_lib.h>

#include <cstdint>

namespace tavemo::pictures::art {

namespace {

constexpr int kReds = 6, kGreens = 7, kBlues = 6;
constexpr int kCube = kReds * kGreens * kBlues;  // 252

// Rounds 0 … 255 to the nearest step: with 6 levels, 127 gives 762 / 255 = 2 and 128 gives 767 /
// 255 = 3.
int level(int value, int levels) { return (value * (levels - 1) + 127) / 255; }

// White has levels 5, 6, 5 and so lands on (5 * 7 + 6) * 6 + 5 = 251, the cube's last entry.
GifByteType indexOf(std::uint32_t pixel) {
  int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  return static_cast<GifByteType>((level(r, kReds) * kGreens + level(g, kGreens)) * kBlues + level(b, kBlues));
}

ColorMapObject* palette() {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (!map) return nullptr;
  for (int r = 0; r < kReds; ++r)
    for (int g = 0; g < kGreens; ++g)
      for (int b = 0; b < kBlues; ++b) {
        GifColorType& c = map->Colors[(r * kGreens + g) * kBlues + b];
        c.Red = static_cast<GifByteType>(r * 255 / (kReds - 1));
        c.Green = static_cast<GifByteType>(g * 255 / (kGreens - 1));
        c.Blue = static_cast<GifByteType>(b * 255 / (kBlues - 1));
      }
  // The four entries past the cube stay unused (black).
  for (int i = kCube; i < 256; ++i) map->Colors[i] = {0, 0, 0};
  return map;
}

}  // namespace

bool writeGif(const std::vector<cairo_surface_t*>& frames, int delayCentiseconds, const std::filesystem::path& file) {
  if (frames.empty()) return false;
  const int width = cairo_image_surface_get_width(frames.front());
  const int height = cairo_image_surface_get_height(frames.front());
  // Sizes are compared before the file is opened, so a mismatch leaves an existing file untouched.
  for (auto* f : frames)
    if (cairo_image_surface_get_width(f) != width || cairo_image_surface_get_height(f) != height) return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(file.c_str(), false, &error);
  if (!gif) return false;
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = palette();
  bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
  // Loop for ever.
  static const GifByteType kLoop[] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK &&
       EGifPutExtensionTrailer(gif) == GIF_OK;
  std::vector<GifByteType> line(static_cast<std::size_t>(width));
  for (auto* frame : frames) {
    if (!ok) break;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    // Cairo may still hold back drawing, so it is flushed before the pixels are read directly.
    cairo_surface_flush(frame);
    const unsigned char* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    for (int y = 0; ok && y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = 0; x < width; ++x) line[static_cast<std::size_t>(x)] = indexOf(row[x]);
      ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
  }
  if (map) GifFreeMapObject(map);
  // The close stands first in the condition so that it also runs after a failed write.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  // giflib creates the file readable by its owner only; it is served like every other picture.
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ec);
  return ok && !ec;
}

}  // namespace tavemo::pictures::art
