// Decoding a 640-pixel-wide picture from its bytes, as a downloaded photo or board background
// is decoded before it is shown: JPEG (the server's photos), and PNG of the same for comparison.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/render/AnimatedImage.h"
#include "platform/render/Image.h"
#include "platform/render/JpegCodec.h"

namespace {

using namespace platform::render;

// Photo-like content: gradients, shapes and grain, so the encoders have real work.
cairo_surface_t* photo(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, width, height);
  cairo_pattern_add_color_stop_rgb(ground, 0, 0.2, 0.5, 0.3);
  cairo_pattern_add_color_stop_rgb(ground, 1, 0.8, 0.6, 0.2);
  cairo_set_source(cr, ground);
  cairo_paint(cr);
  cairo_pattern_destroy(ground);
  // The fixed seed gives the same number sequence on every run, so encoded sizes and timings of
  // one build can be compared between runs. Changing the random() calls below changes the picture.
  std::mt19937 random(11);
  for (int i = 0; i < 60; ++i) {
    cairo_set_source_rgba(cr, (random() % 255) / 255.0, (random() % 255) / 255.0, (random() % 255) / 255.0, 0.6);
    // Radii run from 10 to 69, and cairo clips a circle that crosses the edge. 6.2832 is just over
    // two pi, so the arc closes.
    cairo_arc(cr, random() % width, random() % height, 10 + random() % 60, 0, 6.2832);
    cairo_fill(cr);
  }
  // One speck for every eight pixels: 640 by 480 gives 38,400. Alpha runs from 0 to 0.19, and
  // specks may share a pixel.
  for (int i = 0; i < width * height / 8; ++i) {
    cairo_set_source_rgba(cr, 1, 1, 1, (random() % 20) / 100.0);
    cairo_rectangle(cr, random() % width, random() % height, 1, 1);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // The caller owns the surface and must destroy it.
  return surface;
}

// cairo hands over the PNG in pieces, so each call appends to the string behind closure. The
// explicit length is needed because the bytes can contain zeros.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void decode(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    auto image = Image::fromData(bytes);
    if (!image) state.SkipWithError("picture did not decode");
    benchmark::DoNotOptimize(image);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_DecodeJpeg640(benchmark::State& state) {
  // Drawing and encoding finish before the timed loop in decode() starts. The benchmark argument
  // is the height.
  cairo_surface_t* surface = photo(640, static_cast<int>(state.range(0)));
  std::string bytes;
  JpegCodec::encode(surface, 88, &bytes);
  cairo_surface_destroy(surface);
  decode(state, bytes);
}
BENCHMARK(BM_DecodeJpeg640)->Arg(480)->Arg(640)->Unit(benchmark::kMillisecond);

void BM_DecodePng640(benchmark::State& state) {
  cairo_surface_t* surface = photo(640, static_cast<int>(state.range(0)));
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, append, &bytes);
  cairo_surface_destroy(surface);
  decode(state, bytes);
}
BENCHMARK(BM_DecodePng640)->Arg(480)->Arg(640)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
