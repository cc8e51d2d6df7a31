#pragma once
// JPEG pixels in and out, through the TurboJPEG interface of libjpeg-turbo.

#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::render {

class JpegCodec {
 public:
  // An ARGB32 surface (opaque); null when the bytes do not decode or are too large.
  static cairo_surface_t* decode(std::string_view bytes);
  // The surface as a baseline JPEG of `quality` (1–100), flattened over white since JPEG
  // has no transparency. False when the surface cannot be read or encoded.
  static bool encode(cairo_surface_t* surface, int quality, std::string* out);
};

}  // namespace platform::render
