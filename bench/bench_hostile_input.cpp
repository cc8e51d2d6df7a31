// Hostile pages and pictures, each as the app meets it: four pages that bypassed a nesting
// scan and one that still does (parsed and laid out at the screen's width), and a GIF of a 1 × 1 screen with
// 200 frames of 4096 × 4096 (its first frame decoded, as a still picture is).

#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <string>
#include <vector>

#include "platform/render/HtmlContainer.h"
#include "platform/render/Image.h"

namespace {

using namespace platform::render;

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string hostilePage(int kind) {
  switch (kind) {
    case 0:
      return repeated("<div/>", 10000) + "x";
    case 1:
      return "<!-->" + repeated("<div>", 10000) + "x";
    case 2:
      return repeated("<div'>", 10000) + "x";
    case 3:
      return "<svg><title>" + repeated("<g>", 10000) + "x";
    default:  // past the scan (it takes "</span>" to close the <div>): only the tree's limit holds
      return repeated("<span><div></span>", 10000) + "x";
  }
}

void BM_HostilePage(benchmark::State& state) {
  const std::string page = hostilePage(static_cast<int>(state.range(0)));
  int depth = 0;
  for (auto _ : state) {
    HtmlContainer container(page, "");
    container.layout(320, 480);
    depth = container.depth();
  }
  state.counters["depth"] = depth;
}
BENCHMARK(BM_HostilePage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

int append(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// One frame is encoded; its bytes (control block, descriptor, pixel data) are repeated.
std::string gifBomb(int frames) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, append, &error);
  EGifSetGifVersion(gif, true);
  const GifColorType palette[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, palette);
  EGifPutScreenDesc(gif, 1, 1, 1, 0, map);
  const std::size_t header = bytes.size();
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&control, extension)), extension);
  EGifPutImageDesc(gif, 0, 0, 4096, 4096, false, nullptr);
  std::vector<GifPixelType> row(4096, 1);
  for (int y = 0; y < 4096; ++y) EGifPutLine(gif, row.data(), 4096);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  const std::string frame = bytes.substr(header, bytes.size() - 1 - header);
  return bytes.substr(0, header) + repeated(frame, frames) + ";";
}

void BM_GifBombFirstFrame(benchmark::State& state) {
  const std::string bytes = gifBomb(200);
  bool decoded = false;
  for (auto _ : state) decoded = Image::fromData(bytes) != nullptr;
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["decoded"] = decoded;
}
BENCHMARK(BM_GifBombFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
