/*
 * Turns a GIF in memory into full-size pictures, or just counts its frames, with one loop over
 * giflib's records. A graphics control extension sets delay, transparency and disposal for the
 * image after it; that image is painted onto a running canvas, copied to a surface, and the canvas
 * is then prepared for the next frame. When counting, the pixels are still read but no canvas
 * exists. Damage inside a record discards the whole picture, while failing to find a further
 * record keeps the frames so far.
 */
#include "platform/render/GifDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <cairo.h>
#include <gif_lib.h>

namespace platform::render {

namespace {

struct Reader {
  std::string_view bytes;
  std::size_t position = 0;
};

// Giflib's read callback. It hands out no more than what is left, so position cannot pass the end
// and the subtraction cannot wrap; a short count tells giflib that the data has run out.
int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  std::size_t n = std::min<std::size_t>(length > 0 ? length : 0, reader->bytes.size() - reader->position);
  std::memcpy(buffer, reader->bytes.data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

void destroyAll(std::vector<DecodedFrame>& frames) {
  for (auto& frame : frames) cairo_surface_destroy(frame.surface);
  frames.clear();
}

// Rows of an interlaced frame arrive in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // A height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// The surface gets its own copy of the canvas, so later frames can paint on without changing it.
// Null when cairo cannot create it.
cairo_surface_t* surfaceOf(const std::vector<std::uint32_t>& canvas, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because cairo's stride may be longer than width × 4 bytes. Writing pixels
  // directly needs the flush before and the mark_dirty after.
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<std::size_t>(y) * stride, canvas.data() + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width) * 4);
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Walks the records; with `frames` it composites the first `limit` frames into it. Answers the
// frame count, 0 when the picture is unreadable.
std::size_t walk(std::string_view bytes, std::vector<DecodedFrame>* frames, std::size_t limit) {
  Reader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readFromMemory, &error));
  if (!gif) return 0;
  const int width = gif->SWidth, height = gif->SHeight;
  if (!ImageDecoder::sizeIsSane(width, height)) return 0;
  const std::size_t screenPixels = static_cast<std::size_t>(width) * height;

  std::vector<std::uint32_t> canvas, saved;  // transparent until a frame paints it
  // When counting, the canvas stays empty, so code below must check `composite` before indexing
  // it.
  if (frames) canvas.assign(screenPixels, 0);
  std::vector<DecodedFrame> decoded;
  std::size_t count = 0;
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  // The vector holds bare cairo handles, so each early exit after this point has to destroy them
  // by hand.
  auto fail = [&decoded] {
    destroyAll(decoded);
    return std::size_t{0};
  };

  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    // A file that ends after a whole frame without its trailer still shows what it has.
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      if (count == 0) return fail();
      break;
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return fail();
      // The first byte of a block is its length and the fields follow. A malformed block falls
      // back to the defaults.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR)
        control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
      // Remaining sub-blocks must be read to the end, or the next record would be looked for in
      // the middle of this one.
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return fail();
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return fail();
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail();
    const GifImageDesc& desc = gif->Image;
    if (!ImageDecoder::sizeIsSane(desc.Width, desc.Height)) return fail();
    // Past the memory budget the animation ends with the frames it has.
    if ((count + 1) * screenPixels > ImageDecoder::kMaxAnimationPixels || count == ImageDecoder::kMaxFrames) break;

    const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colors) return fail();
    // Every frame's pixels are decoded, so a damaged one is found even where only counting or
    // past the limit; only the frames asked for are composited.
    const bool composite = frames && count < limit;
    // Taken before painting, because this disposal brings back the canvas as it was without the
    // frame.
    if (composite && control.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
    std::vector<GifPixelType> line(desc.Width);
    for (int row : rowOrder(desc.Height, desc.Interlace)) {
      if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return fail();
      const long y = static_cast<long>(desc.Top) + row;
      // Frames may hang over the screen's edge. The line is read before it is skipped, to keep the
      // decoder in step.
      if (!composite || y < 0 || y >= height) continue;
      for (int column = 0; column < desc.Width; ++column) {
        const int index = line[column];
        const long x = static_cast<long>(desc.Left) + column;
        // A skipped pixel keeps what earlier frames painted there. The last test keeps the lookup
        // inside the palette.
        if (x < 0 || x >= width || index == control.TransparentColor || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        // Painted pixels are fully opaque, so cairo's premultiplied format needs no
        // multiplication: red 255, green 128, blue 0 becomes 0xFFFF8000.
        canvas[y * width + x] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    ++count;
    if (composite) {
      cairo_surface_t* surface = surfaceOf(canvas, width, height);
      if (!surface) return fail();
      // The file counts hundredths of a second: 5 gives 0.05 and 2 stays 0.02, while 0 and 1
      // become 0.1.
      const double delay = control.DelayTime / 100.0;
      decoded.push_back({surface, delay < GifDecoder::kShortestDelay ? GifDecoder::kDefaultDelay : delay});
      // What this frame leaves for the next one.
      if (control.DisposalMode == DISPOSE_BACKGROUND) {
        const long top = std::max(0, desc.Top), bottom = std::min<long>(height, long{desc.Top} + desc.Height);
        const long left = std::max(0, desc.Left), right = std::min<long>(width, long{desc.Left} + desc.Width);
        for (long y = top; y < bottom; ++y)
          for (long x = left; x < right; ++x) canvas[y * width + x] = 0;
      } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
        canvas.swap(saved);
      }
    }
    // Settings hold for one image; without this reset the next would inherit its delay and
    // disposal.
    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (frames) *frames = std::move(decoded);
  return count;
}

}  // namespace

std::vector<DecodedFrame> GifDecoder::decode(std::string_view bytes, std::size_t limit) {
  std::vector<DecodedFrame> frames;
  walk(bytes, &frames, limit);
  return frames;
}

std::size_t GifDecoder::frameCount(std::string_view bytes) { return walk(bytes, nullptr, SIZE_MAX); }

}  // namespace platform::render
