/*
 * Converts between JPEG bytes and cairo image surfaces. Decoding reads the header, checks the
 * size, and only then allocates a surface and has TurboJPEG write straight into its pixels.
 * Encoding first draws the source onto a temporary opaque surface and compresses that. The two
 * directions share no state: each call makes its own TurboJPEG handle.
 */
#include "platform/render/JpegCodec.h"

#include <memory>

#include <cairo.h>
#include <turbojpeg.h>

#include "platform/render/ImageDecoder.h"

namespace platform::render {

namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Cairo's ARGB32 is one native-endian word per pixel.
constexpr TJPF kCairoOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? TJPF_BGRA : TJPF_ARGB;
// RGB24 has the same word layout with its top byte unused, hence X in place of alpha.
constexpr TJPF kCairoOrderOpaque = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? TJPF_BGRX : TJPF_XRGB;

// The marker must be the last two bytes; anything after it makes this false.
bool endsWithEndOfImage(std::string_view bytes) { return bytes.ends_with("\xFF\xD9"); }

}  // namespace

cairo_surface_t* JpegCodec::decode(std::string_view bytes) {
  Handle handle(tjInitDecompress());
  if (!handle || bytes.empty()) return nullptr;
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
    return nullptr;
  if (!ImageDecoder::sizeIsSane(width, height)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through an error surface, not null.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo needs a flush before its pixels are touched directly, and mark_dirty afterwards so that
  // it notices the change.
  cairo_surface_flush(surface);
  // Progressive files with thousands of scans are refused rather than decoded for minutes.
  int rc = tjDecompress2(handle.get(), data, bytes.size(), cairo_image_surface_get_data(surface), width,
                         cairo_image_surface_get_stride(surface), height, kCairoOrder, TJFLAG_LIMITSCANS);
  // A warning is tolerated (stray bytes between markers), except for a file that stops before
  // its end: the missing part would show as grey.
  if (rc != 0 && (tjGetErrorCode(handle.get()) == TJERR_FATAL || !endsWithEndOfImage(bytes))) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

bool JpegCodec::encode(cairo_surface_t* surface, int quality, std::string* out) {
  if (!surface || !out || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  if (width <= 0 || height <= 0) return false;
  cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(flat);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // A surface drawn in points at scale 2 still has its own pixels copied one to one.
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
  // As a source, a 200-pixel surface with device scale 2 counts as 100 units wide; scaling by 2
  // brings it back to 200 pixels.
  cairo_scale(cr, scaleX, scaleY);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(flat);
  bool ok = false;
  if (cairo_surface_status(flat) == CAIRO_STATUS_SUCCESS) {
    Handle handle(tjInitCompress());
    // Null with size 0 makes TurboJPEG allocate the buffer, so it goes back through tjFree(),
    // which accepts null.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Quality 0 becomes 1 and 150 becomes 100; `out` is written only on success.
    if (handle && tjCompress2(handle.get(), cairo_image_surface_get_data(flat), width,
                              cairo_image_surface_get_stride(flat), height, kCairoOrderOpaque, &jpeg, &size,
                              TJSAMP_420, quality < 1 ? 1 : quality > 100 ? 100 : quality, 0) == 0) {
      out->assign(reinterpret_cast<const char*>(jpeg), size);
      ok = true;
    }
    tjFree(jpeg);
  }
  cairo_surface_destroy(flat);
  return ok;
}

}  // namespace platform::render
