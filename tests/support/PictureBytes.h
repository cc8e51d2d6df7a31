#pragma once
// PNG and JPEG files made from Cairo pictures, as a picture host sends them.

#include <cairo.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/render/JpegCodec.h"

namespace tavemo::test {

inline std::string pngOf(cairo_surface_t* surface) {
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

inline std::string jpegOf(cairo_surface_t* surface) {
  std::string bytes;
  EXPECT_TRUE(platform::render::JpegCodec::encode(surface, 90, &bytes));
  return bytes;
}

// A picture of one green, `format` (ARGB32 for PNG, RGB24 for JPEG) of width × height pixels.
inline cairo_surface_t* greenSurface(cairo_format_t format, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.2, 0.6, 0.3);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

inline std::string greenPng(int width, int height) {
  cairo_surface_t* surface = greenSurface(CAIRO_FORMAT_ARGB32, width, height);
  std::string bytes = pngOf(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

inline std::string greenJpeg(int width, int height) {
  cairo_surface_t* surface = greenSurface(CAIRO_FORMAT_RGB24, width, height);
  std::string bytes = jpegOf(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

}  // namespace tavemo::test
