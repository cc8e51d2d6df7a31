// The food page as the detail screen shows it: built from a food item of the local server's
// kind, loaded into the web view and painted in a window frame at scale 2. The first load is
// laid out at the unmeasured height; the reload at the height the first one measured.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/WindowFrame.h"
#include "foods/FoodPage.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/HtmlContainer.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/WebView.h"
#include "platform/ui/views/Window.h"

namespace {

using namespace platform;
using namespace platform::ui;

tavemo::Json food() {
  tavemo::Json item = {{"foodid", "1"}, {"foodname", "菠菜"}};
  const std::string text = "菠菜味甘性凉，能养血止血、润燥滑肠。平和质的人常吃有益，气虚怕冷的人宜与姜蒜同炒，少吃凉拌。";
  tavemo::Json advices = tavemo::Json::array();
  // Advice i has color i + 1; the first two carry the tag 宜 and the third 忌, so the page holds
  // both kinds.
  for (int i = 0; i < 3; ++i)
    advices.push_back({{"color", std::to_string(i + 1)}, {"tag", i == 2 ? "忌" : "宜"},
                       {"title", "第" + std::to_string(i + 1) + "条建议"}, {"description", text}, {"msgtag", "【宜】"}});
  item["advices"] = advices;
  for (const char* key : {"choose", "avoid", "nutrition", "description"}) item[key] = text;
  return item;
}

struct Screen {
  Screen() {
    AppFolders::setCurrent(AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench-food-page",
                                          AppFolders::defaultResources()));
    render::Image::setScreenScale(2);
    window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    web = std::make_shared<WebView>(Rect{0, 224, 320, 206});
    // The web view goes into the root controller's view, so painting the window paints the page
    // with it.
    root->view()->addSubview(web);
  }
  // The frame is set before the page, so that the page is laid out at this height. The run loop
  // then works off the load, and the window is painted only once nothing is left to do.
  void load(double height) {
    web->setFrame({0, 224, 320, height});
    web->loadHTMLString(html, "");
    RunLoop::main().runUntilIdle();
    painted.paint(*window);
  }
  // Initialised before the constructor body runs, so the page text is built once and load() does
  // not measure that work.
  std::string html = tavemo::FoodPage::html(food(), "菠菜", true, "安和记");
  std::shared_ptr<Window> window;
  std::shared_ptr<WebView> web;
  tavemo::bench::WindowFrame painted;
};

void BM_FoodPageLayout(benchmark::State& state) {
  const std::string html = tavemo::FoodPage::html(food(), "菠菜", true, "安和记");
  render::HtmlContainer(html, "").layout(320, 0);  // fonts warm
  double height = 0;
  for (auto _ : state) {
    // A new container each time, because parsing the page belongs to the measured work.
    render::HtmlContainer container(html, "");
    container.layout(320, 0);
    height = container.height();
  }
  state.counters["height"] = height;
}
BENCHMARK(BM_FoodPageLayout)->Unit(benchmark::kMillisecond);

void BM_FoodPageFirstLoadAndPaint(benchmark::State& state) {
  Screen screen;
  // The height is set to 206 in each round, so none of them uses a measured one.
  for (auto _ : state) screen.load(206);
}
BENCHMARK(BM_FoodPageFirstLoadAndPaint)->Unit(benchmark::kMillisecond);

void BM_FoodPageMeasuredReloadAndPaint(benchmark::State& state) {
  Screen screen;
  // Outside the timed loop: the height can be measured only on a page that is already laid out.
  screen.load(206);
  // The script's answer is text, and std::stod throws if it does not begin with a number.
  const double measured = std::stod(screen.web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight"));
  for (auto _ : state) screen.load(measured);
  state.counters["height"] = measured;
}
BENCHMARK(BM_FoodPageMeasuredReloadAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
