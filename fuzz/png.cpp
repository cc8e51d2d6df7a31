// A PNG picture (icons, guide pictures) through the app's decoder.

#include <cairo.h>

#include "fuzz/FuzzSupport.h"
#include "platform/render/ImageDecoder.h"

using namespace platform::render;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = tavemo::fuzz::text(data, size);
  if (cairo_surface_t* surface = ImageDecoder::decode(bytes)) {
    FUZZ_CHECK(ImageDecoder::sizeIsSane(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)));
    cairo_surface_destroy(surface);
  }
  ImageDecoder::frameCount(bytes);
  return 0;
}
