// A guide open on its first content page and on its goods list, scrolled a little every
// frame and painted in a window frame at scale 2, as a reader drags through it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/WindowFrame.h"
#include "kit/SceneNavigationController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/views/Window.h"
#include "scenes/MainSceneController.h"
#include "scenes/PageViewController.h"
#include "scenes/SceneListViewController.h"
#include "scenes/SceneParser.h"

namespace {

using namespace platform;
using namespace platform::ui;

// Loads a guide from a JSON resource, shows it in a window and times scroll-and-paint steps on two
// of its pages. Guide hands out its single parsed scene whatever ID is asked for, and
// MainSceneController builds the pages from it. Each benchmark makes its own OpenGuide, so
// reading, parsing and the first layout stay outside the timed loop, then passes a table from the
// root group's pages to frame().
class Guide : public tavemo::SceneDataSource {
 public:
  std::shared_ptr<tavemo::Scene> sceneForSceneID(const std::string&) override { return scene; }
  std::shared_ptr<tavemo::Scene> scene;
};

struct OpenGuide {
  OpenGuide() {
    // Set before the read below, which finds the tour through AppFolders::current().
    AppFolders::setCurrent(AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench-scene-pages",
                                          AppFolders::defaultResources()));
    render::Image::setScreenScale(2);
    std::error_code ec;
    auto text = FileSystem::current().read(AppFolders::current().resources / "tour" / "tour-guide.json",
                                           kResourceFileLimit, ec);
    // A missing file or a failed parse leaves guide->scene null. Setup then goes on with an empty
    // ID, and the benchmarks check the number of pages before they use one.
    if (auto parsed = text ? tavemo::SceneParser::getSceneFromJsonString(*text) : std::nullopt)
      guide->scene = std::make_shared<tavemo::Scene>(std::move(*parsed));
    scene = std::make_unique<tavemo::MainSceneController>(guide, guide->scene ? guide->scene->sceneID : "");
    scene->loadSceneData();
    window = std::make_shared<Window>();
    window->setRootViewController(std::make_shared<tavemo::SceneNavigationController>(scene->rootSceneGroupController()));
    window->makeKeyAndVisible();
    RunLoop::main().runUntilIdle();
  }
  // Scrolls `table` back and forth through its rows, one frame per step.
  void frame(ScrollView& table) {
    // Offsets run 7, 14, … 203, then drop to 0, because 203 is the first multiple of 7 past 200: a
    // cycle of 30 frames.
    offset = offset >= 200 ? 0 : offset + 7;
    table.setContentOffset({0, offset});
    painted.paint(*window);
  }
  // Initialised before the constructor body runs, which fills guide->scene and passes guide on.
  std::shared_ptr<Guide> guide = std::make_shared<Guide>();
  std::unique_ptr<tavemo::MainSceneController> scene;
  std::shared_ptr<Window> window;
  tavemo::bench::WindowFrame painted;
  double offset = 0;
};

void BM_ContentPageScrollFrame(benchmark::State& state) {
  OpenGuide open;
  auto group = open.scene->rootSceneGroupController();
  if (group->pageViews().empty()) return state.SkipWithError("no guide");
  auto page = std::dynamic_pointer_cast<tavemo::PageViewController>(group->pageViews().front());
  for (auto _ : state) open.frame(*page->pageContentsTableView());
}
BENCHMARK(BM_ContentPageScrollFrame)->Unit(benchmark::kMillisecond);

void BM_GoodsListScrollFrame(benchmark::State& state) {
  OpenGuide open;
  auto group = open.scene->rootSceneGroupController();
  if (group->pageViews().size() < 3) return state.SkipWithError("no guide");
  // With pages 320 points wide, x = 640 is where the third page begins, the one at index 2 below.
  group->scrollView()->setContentOffset({640, 0});
  auto list = std::dynamic_pointer_cast<tavemo::SceneListViewController>(group->pageViews()[2]);
  for (auto _ : state) open.frame(*list->listTableView());
}
BENCHMARK(BM_GoodsListScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
