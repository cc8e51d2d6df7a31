// A web page of the food-detail kind (ten sections of Chinese text with headings, badges and
// floated link buttons, 170% line height): parsed and laid out at the screen's width, laid out
// again, and a whole window frame with the page on screen painted at scale 2, still and while
// scrolling.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/WindowFrame.h"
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

// Builds the whole page in memory from fixed text, so that every benchmark here measures the same
// input and needs no file or network.
std::string foodPage() {
  std::string page =
      "<html><head><meta name='viewport' content='width=320, user-scalable=no'><style>"
      "*{margin:0;padding:0}"
      "body{width:320px;font:12px sans-serif;background:#fff}"
      ".recommendation section{width:290px;padding:5px 15px 15px 15px;font-size:15px;line-height:170%;"
      "border-bottom:1px solid #ddd}"
      "h2{width:290px;font-size:16px;font-weight:bold;color:#444}"
      "h2 a{float:right;padding:0 8px;margin-top:4px;background:#999;color:#fff;font-size:14px;"
      "line-height:22px;border-radius:4px;text-decoration:none}"
      "mark{padding:0 4px;border-radius:3px;background:#999;color:#fff}"
      ".flag1 h2{color:#1A7A10}.flag1 mark{background:#1A7A10;text-shadow:0 1px 0 #4D7204}"
      ".flag2 h2{color:#DB842B}.flag2 mark{background:#DB842B;text-shadow:0 1px 0 #A86621}"
      ".flag3 h2{color:#DF3F29}.flag3 mark{background:#DF3F29;text-shadow:0 1px 0 #A42E1E}"
      ".notice_red{padding:2px 6px;background:#B94A48;color:#fff;border-radius:3px}"
      ".moreinfo{background:#EEE}.moreinfo section{padding:5px 15px;font-size:15px;line-height:170%}"
      ".height5{height:5px}.height10{height:10px}.height15{height:15px}"
      "</style></head><body><div class='recommendation'><div class='height5'></div>";
  const std::string text =
      "土豆味甘性平，归胃经与大肠经，有和胃调中、健脾益气的功效。对于脾胃虚弱、消化不良的人，"
      "适量食用可以补充能量；土豆富含钾，有助于维持血压稳定，但烹调时宜少油少盐，避免油炸。"
      "发芽或表皮发青的土豆含有较多龙葵素，不宜食用。";
  static const char* tags[] = {"宜", "忌", "慎"};
  for (int i = 0; i < 10; ++i) {
    // Gives 1, 2, 3, 1 and so on, picking the CSS class and, less one, the badge in tags. With ten
    // sections the last (i = 9) is flag1 again, so flag1 appears four times and the others three.
    const int color = i % 3 + 1;
    page += "<section class='flag" + std::to_string(color) + "'><h2><mark>" + tags[color - 1] +
            "</mark> <a href='kxscenesendmsg:土豆：" + std::to_string(i) + "-发自青禾集'>发短信</a>第" +
            std::to_string(i + 1) + "条建议</h2><article>" + text + "</article></section>";
  }
  page += "</div><div class='moreinfo'><div class='height10'></div>"
          "<section><span class='notice_red'>食用禁忌</span><article>" + text + "</article></section>"
          "<div class='height10'></div></div></body>";
  return page;
}

// The page string is made once outside the loop, while the container is built and destroyed in
// every pass, so the time covers parsing, layout and teardown.
void BM_WebPageParseAndLayout(benchmark::State& state) {
  const std::string page = foodPage();
  render::HtmlContainer(page, "").layout(320, 0);  // fonts warm, as after the app's first frame
  double height = 0;
  for (auto _ : state) {
    render::HtmlContainer container(page, "");
    container.layout(320, 0);
    height = container.height();
  }
  state.counters["height"] = height;
}
BENCHMARK(BM_WebPageParseAndLayout)->Unit(benchmark::kMillisecond);

// Parsing and the first layout happen before the loop, so only repeated layouts of one container
// are timed.
void BM_WebPageRelayout(benchmark::State& state) {
  render::HtmlContainer container(foodPage(), "");
  container.layout(320, 0);
  int i = 0;
  // The width alternates between 319 and 320, starting with 319 because the setup used 320. Each
  // pass therefore asks for a width other than the last one, and a result kept for an unchanged
  // width could not stand in for the work.
  for (auto _ : state) container.layout(++i % 2 ? 319 : 320, 0);
}
BENCHMARK(BM_WebPageRelayout)->Unit(benchmark::kMillisecond);

// Puts the page on screen in a key window, ready for timing once the constructor returns. The app
// folders and the screen scale are set before any window or view exists, and the web view joins
// the root view before it loads.
struct Screen {
  Screen() {
    AppFolders::setCurrent(
        AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench-web", AppFolders::defaultResources()));
    render::Image::setScreenScale(2);
    window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    web = std::make_shared<WebView>(Rect{0, 20, 320, 460});
    root->view()->addSubview(web);
    web->loadHTMLString(foodPage(), "");
    // Runs the work queued so far before the first paint, so that it does not fall into a timed
    // frame.
    RunLoop::main().runUntilIdle();
    // The first frame is painted here, outside the timing loops, so one-time costs of painting
    // stay out of the results.
    frame();
  }
  void frame() { painted.paint(*window); }
  std::shared_ptr<Window> window;
  std::shared_ptr<WebView> web;
  tavemo::bench::WindowFrame painted;
};

// Nothing changes between passes, so this is the cost of a frame with a still page.
void BM_FrameWithWebPage(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.frame();
  state.counters["pageHeight"] = screen.web->contentHeight();
}
BENCHMARK(BM_FrameWithWebPage)->Unit(benchmark::kMillisecond);

void BM_FrameWhileScrollingWebPage(benchmark::State& state) {
  Screen screen;
  auto& scroll = *screen.web->scrollView();
  // Read once, after the constructor has loaded the page and painted it; the loop relies on this
  // limit staying the same.
  const double end = scroll.maximumContentOffset().y;
  double y = 0;
  for (auto _ : state) {
    // Moves 37 down per frame and returns to the top rather than pass the end: with an end of 100
    // the offsets run 37, 74, 0. An end below 37 would leave y at 0.
    y = y + 37 > end ? 0 : y + 37;
    scroll.setContentOffset({0, y});
    screen.frame();
  }
}
BENCHMARK(BM_FrameWhileScrollingWebPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
