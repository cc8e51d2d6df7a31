#pragma once
// What every decoded picture must be: a surface of a size the decoders allow. Checked, then
// released.

#include <cairo.h>

#include "fuzz/FuzzSupport.h"
#include "platform/render/ImageDecoder.h"

namespace tavemo::fuzz {

inline void checkAndRelease(cairo_surface_t* surface) {
  if (!surface) return;
  FUZZ_CHECK(platform::render::ImageDecoder::sizeIsSane(cairo_image_surface_get_width(surface),
                                                        cairo_image_surface_get_height(surface)));
  cairo_surface_destroy(surface);
}

}  // namespace tavemo::fuzz
