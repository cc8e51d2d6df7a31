// Text layout (cached and not) and one full screen at scale 2: background, bar pictures,
// 20 lines of text and a few pictures, as the window paints them every frame.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/TextEngine.h"
#include "platform/render/TextMeasurer.h"

namespace {

using namespace platform;
using namespace platform::render;

// Chinese, Latin letters and digits in one line, so layout has to deal with more than one script.
const std::string kLine = "宜：早睡早起，多饮温水，适当运动 Tavemo 2012";

void useBuiltResources() {
  AppFolders::setCurrent(AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench", AppFolders::defaultResources()));
  Image::setScreenScale(2);
}

void BM_MeasureCached(benchmark::State& state) {
  Font font = Font::named("Helvetica Neue", 15);
  // Measured once before the loop, so every timed call asks for a text, font and size already
  // seen.
  TextMeasurer::sizeWithFont(kLine, font, {290, 1000});
  for (auto _ : state) benchmark::DoNotOptimize(TextMeasurer::sizeWithFont(kLine, font, {290, 1000}));
}
BENCHMARK(BM_MeasureCached);

void BM_MeasureUncached(benchmark::State& state) {
  Font font = Font::named("Helvetica Neue", 15);
  long i = 0;
  for (auto _ : state) {
    // The number makes a new text for each pass of the loop: the line ends in 20120, then 20121.
    // Building the string is timed along with the measuring.
    std::string text = kLine + std::to_string(i++);
    benchmark::DoNotOptimize(TextMeasurer::sizeWithFont(text, font, {290, 1000}));
  }
}
BENCHMARK(BM_MeasureUncached);

// The surface has 640 × 960 pixels at scale 2, which gives the 320 × 480 points that paintScreen
// draws in. The surface is made by its initializer, before the constructor body uses it.
struct Screen {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
  cairo_t* cr;
  Screen() {
    cairo_surface_set_device_scale(surface, 2, 2);
    cr = cairo_create(surface);
  }
  ~Screen() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

// Needs six pictures, none of them null, and at least 20 lines, since it uses them by index
// without a check. Later calls draw over earlier ones, so the white fill and the pattern come
// first.
void paintScreen(Canvas& c, const std::vector<std::shared_ptr<Image>>& pictures, const std::vector<std::string>& lines) {
  c.fillRect({0, 0, 320, 480}, geometry::Color::white());
  c.drawPatternImage(*pictures[0], {0, 44, 320, 436});
  c.drawImage(*pictures[1], {0, 0, 320, 44});
  c.drawImage(*pictures[2], {0, 0, 55, 44});
  c.drawImage(*pictures[3], {264, 0, 55, 44});
  c.drawText("农历三月初八  4月28日", {60, 10, 200, 24}, Font::boldSystemFontOfSize(18), geometry::Color::white(),
             TextAlignment::Center, LineBreakMode::TruncateTail, 1);
  for (int i = 0; i < 20; ++i) {
    // Rows are 20 high and 21 apart, starting at 50. The last one, i = 19, starts at 449 and ends
    // at 469, still inside the 480 points.
    double y = 50 + 21 * i;
    // The save and restore keep the 0.9 alpha within the row; the last picture is drawn without
    // it.
    c.save();
    c.setAlpha(0.9);
    c.drawImage(*pictures[4], {10, y, 300, 20});
    c.drawText(lines[i], {20, y + 1, 280, 20}, Font::named("Helvetica Neue", 13), geometry::Color::rgb(60, 60, 60),
               TextAlignment::Left, LineBreakMode::TruncateTail, 1);
    c.restore();
  }
  c.drawImage(*pictures[5], {200, 380, 100, 80});
}

// Does the setup outside the loop and then paints the same screen again and again. With coldText
// false, the texts laid out for the first frame can be reused by the later ones.
void fullScreen(benchmark::State& state, bool coldText) {
  useBuiltResources();
  std::vector<std::shared_ptr<Image>> pictures = {
      Image::named("lightGrayBg"), Image::named("header"), Image::named("more"), Image::named("relation"),
      nullptr, Image::named("Default")};
  // Slot 4 stays null in the list above until the stretchable form is made here. If the picture is
  // missing it remains null, and the check below stops the run before anything is painted.
  if (auto background = Image::named("button_type_1")) pictures[4] = background->stretchableImageWithLeftCapWidth(5, 5);
  for (const auto& p : pictures)
    if (!p) {
      state.SkipWithError("pictures missing: build tavemo_resources first");
      return;
    }
  std::vector<std::string> lines;
  // The leading number makes 20 different texts, so one frame needs 20 layouts and not one layout
  // used 20 times.
  for (int i = 0; i < 20; ++i) lines.push_back(std::to_string(i + 1) + ". " + kLine);
  Screen screen;
  for (auto _ : state) {
    // Clearing inside the timed loop makes every frame lay out all its text again.
    if (coldText) TextEngine::shared().clearCache();
    Canvas canvas(screen.cr);
    paintScreen(canvas, pictures, lines);
    // Makes cairo finish any drawing it still holds back, so that it counts in this frame's time.
    cairo_surface_flush(screen.surface);
  }
}

void BM_FullScreenScale2(benchmark::State& state) { fullScreen(state, false); }
BENCHMARK(BM_FullScreenScale2)->Unit(benchmark::kMillisecond);

void BM_FullScreenScale2NewText(benchmark::State& state) { fullScreen(state, true); }
BENCHMARK(BM_FullScreenScale2NewText)->Unit(benchmark::kMillisecond);

}  // namespace
