/*
 * Decodes a GIF held in memory into surfaces of the full screen size, one per call of next(). The
 * constructor first walks the file without unpacking pixels, to learn the usable frames and their
 * delays. next() then opens the same bytes again and paints onto a canvas kept between calls, so
 * frames come strictly in order. After the last frame, or one that fails, the canvas is freed and
 * next() returns null from then on.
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

// giflib's read callback. `position` never passes the end, so the subtraction cannot wrap; near
// the end it returns fewer bytes than asked, which giflib takes as an error.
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
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib keeps the address of `reader`, which must therefore stay in place and outlive the handle.
// The screen size is checked before a canvas is allocated from it.
GifHandle open(Reader& reader) {
  int error = 0;
  GifHandle gif(DGifOpen(&reader, readFromMemory, &error));
  if (gif && !ImageDecoder::sizeIsSane(gif->SWidth, gif->SHeight)) gif.reset();
  return gif;
}

// What a frame gets when no control block precedes it. Both passes start each image from this,
// since a block applies to the next image only.
constexpr GraphicsControlBlock kNoControl{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};

// Reads an extension record; a graphic control block sets `control`.
bool readExtension(GifFileType* gif, GraphicsControlBlock& control) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_ERROR)
    control = kNoControl;
  // The remaining sub-blocks must be read through to reach the next record.
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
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
  constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  // For an interlaced height of 10 the passes give rows 0 and 8, then 4, then 2 and 6, then 1, 3,
  // 5, 7 and 9.
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

// Copies the canvas, because later frames go on painting it; the caller owns the surface. Rows are
// copied singly, as cairo's stride may be wider than the pixels.
cairo_surface_t* surfaceOf(const std::vector<std::uint32_t>& canvas, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    std::memcpy(data + static_cast<std::size_t>(y) * stride, canvas.data() + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(width) * 4);
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

// `gif` holds the address of `reader`, so it is declared after it and destroyed first. Living on
// the heap keeps that address fixed.
struct GifDecoder::State {
  Reader reader;
  GifHandle gif;
  std::vector<std::uint32_t> canvas, saved;  // transparent until a frame paints it
  std::size_t decoded = 0;
};

GifDecoder::GifDecoder(std::string bytes) : bytes_(std::move(bytes)) {
  scan();
  ended_ = delays_.empty();
}

GifDecoder::~GifDecoder() = default;

// The records without their pixel data: the frames there are and their delays.
void GifDecoder::scan() {
  Reader reader{bytes_};
  GifHandle gif = open(reader);
  if (!gif) return;
  const std::size_t screenPixels = static_cast<std::size_t>(gif->SWidth) * gif->SHeight;
  std::size_t framePixels = 0;
  GraphicsControlBlock control = kNoControl;
  // Whatever is damaged ends the frames before it; a file without its trailer shows what it has.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) return;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!readExtension(gif.get(), control)) return;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR) return;
    const GifImageDesc& desc = gif->Image;
    if (!ImageDecoder::sizeIsSane(desc.Width, desc.Height) || (!desc.ColorMap && !gif->SColorMap)) return;
    // Past the memory budget the animation ends with the frames it has.
    const std::size_t count = delays_.size();
    // A decoded frame is a surface of the whole screen, however small its own rectangle, so the
    // budget counts screen pixels.
    if ((count + 1) * screenPixels > ImageDecoder::kMaxAnimationPixels || count == ImageDecoder::kMaxFrames) return;
    framePixels += static_cast<std::size_t>(desc.Width) * desc.Height;
    // The unpacking work depends on the frames' own sizes, which may exceed the screen. Past this
    // bound the file yields no frames at all.
    if (framePixels > kMaxDecodedPixels) {
      delays_.clear();
      return;
    }
    int codeSize = 0;
    GifByteType* block = nullptr;
    // Steps over the compressed data without unpacking it. A frame is counted only after its last
    // block, so one that is cut off gets no delay.
    if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) return;
    while (block)
      if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return;
    const double delay = control.DelayTime / 100.0;
    delays_.push_back(delay < kShortestDelay ? kDefaultDelay : delay);
    control = kNoControl;
  }
}

cairo_surface_t* GifDecoder::next() {
  if (ended_) return nullptr;
  if (!state_) {  // the screen's memory is taken when the first frame is
    state_ = std::make_unique<State>();
    state_->reader = {bytes_};
    state_->gif = open(state_->reader);
    if (!state_->gif) {
      state_.reset();
      ended_ = true;
      return nullptr;
    }
    state_->canvas.assign(static_cast<std::size_t>(state_->gif->SWidth) * state_->gif->SHeight, 0);
  }
  State& s = *state_;
  GifFileType* gif = s.gif.get();
  const int width = gif->SWidth, height = gif->SHeight;
  GraphicsControlBlock control = kNoControl;
  cairo_surface_t* surface = nullptr;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!readExtension(gif, control)) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!ImageDecoder::sizeIsSane(desc.Width, desc.Height) || !colors) break;
    // Saved before painting, so that the swap below can bring back the screen as it was before
    // this frame.
    if (control.DisposalMode == DISPOSE_PREVIOUS) s.saved = s.canvas;
    std::vector<GifPixelType> line(desc.Width);
    bool whole = true;
    for (int row : rowOrder(desc.Height, desc.Interlace)) {
      if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
        whole = false;
        break;
      }
      const long y = static_cast<long>(desc.Top) + row;
      // Rows off the screen are still read, since the compressed data can only be unpacked in
      // sequence.
      if (y < 0 || y >= height) continue;
      for (int column = 0; column < desc.Width; ++column) {
        const int index = line[column];
        const long x = static_cast<long>(desc.Left) + column;
        if (x < 0 || x >= width || index == control.TransparentColor || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        // At full opacity cairo's premultiplied colour equals the plain one: red 255, green 128,
        // blue 0 gives 0xFFFF8000. Skipped pixels keep what earlier frames left.
        s.canvas[y * width + x] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    if (whole) surface = surfaceOf(s.canvas, width, height);
    if (!surface) break;
    // What this frame leaves for the next one.
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      // Cleared to transparent only where the frame's rectangle meets the screen: Top 90 and
      // Height 20 on a screen 100 high clears rows 90 to 99.
      const long top = std::max(0, desc.Top), bottom = std::min<long>(height, long{desc.Top} + desc.Height);
      const long left = std::max(0, desc.Left), right = std::min<long>(width, long{desc.Left} + desc.Width);
      for (long y = top; y < bottom; ++y)
        for (long x = left; x < right; ++x) s.canvas[y * width + x] = 0;
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
      s.canvas.swap(s.saved);
    }
    break;
  }
  // The count reaches delays_.size() with the last frame, so its memory is released at once
  // instead of on a further call.
  if (surface && ++s.decoded < delays_.size()) return surface;
  state_.reset();  // the last frame, or one that did not decode
  ended_ = true;
  return surface;
}

// The surfaces in the result belong to the caller. Fewer than `limit` come back when the file has
// fewer frames or one fails to decode.
std::vector<DecodedFrame> GifDecoder::decode(std::string_view bytes, std::size_t limit) {
  GifDecoder decoder{std::string(bytes)};
  std::vector<DecodedFrame> frames;
  while (frames.size() < std::min(limit, decoder.frameCount())) {
    cairo_surface_t* surface = decoder.next();
    if (!surface) break;
    frames.push_back({surface, decoder.delays()[frames.size()]});
  }
  return frames;
}

std::size_t GifDecoder::frameCount(std::string_view bytes) { return GifDecoder{std::string(bytes)}.frameCount(); }

}  // namespace platform::render
