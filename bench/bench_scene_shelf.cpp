// One frame of the scene shelf while it scrolls, painted at scale 2 as the window shell
// paints it: five rows of four covers each (pictures from their files), the board above.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/User.h"
#include "bench/WindowFrame.h"
#include "common/Json.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/views/Window.h"
#include "scenes/MainSceneViewController.h"
#include "store/dao.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// Seeds a home folder with a user, cover pictures and a stored shelf, then times one step of
// scrolling, layout and painting. The seeding comes before the view controller is made, so that
// the shelf is there when it loads. kRows and kCovers set the size of the seeded shelf, and kRows
// is also what the benchmark checks the table against before it measures.
const fs::path kHome = fs::temp_directory_path() / "tavemo-bench-scene-shelf";
constexpr int kRows = 5;
constexpr int kCovers = 4;

// A signed-in user whose stored shelf names covers that are already on disk.
void seedShelf() {
  fs::remove_all(kHome);
  platform::AppFolders::setCurrent(platform::AppFolders::at(kHome, platform::AppFolders::defaultResources()));
  const auto folders = platform::AppFolders::current();
  folders.create();
  tavemo::dao::getInstance()->DBVersionUpdateTo("2");
  tavemo::dao::getInstance()->insertInto("user", {{"uid", "1234"}, {"name", "我"}, {"tizhi", "A"}});
  tavemo::User::setCurrentUserID("1234", false, "me@example.com");
  const fs::path picture = folders.resources / "images" / "welcome_tour_1@2x.png";
  tavemo::Json sections = tavemo::Json::array();
  for (int r = 0; r < kRows; ++r) {
    tavemo::Json scenes = tavemo::Json::array();
    for (int c = 0; c < kCovers; ++c) {
      // Row 2, cover 3 becomes "g23". The IDs stay distinct while both constants are at most 10;
      // beyond that, row 1 cover 11 and row 11 cover 1 would both be "g111".
      const std::string id = "g" + std::to_string(r) + std::to_string(c);
      fs::create_directories(folders.documents / "sceneIcons" / id);
      // The file name is the last part of the coverImageUrl below, and the folder is the scene's
      // ID.
      fs::copy_file(picture, folders.documents / "sceneIcons" / id / "cover.png", fs::copy_options::overwrite_existing);
      scenes.push_back({{"sceneId", id}, {"v", "1"}, {"title", "指南" + id}, {"sceneType", "typemagazine"},
                        {"isNew", c % 2 ? "1" : "0"}, {"coverImageUrl", "http://127.0.0.1:1/c/" + id + "/cover.png"},
                        {"width", 100}, {"height", 130}});
    }
    sections.push_back({{"sectionId", "s" + std::to_string(r)}, {"v", "1"}, {"title", "栏目" + std::to_string(r)},
                        {"scenes", scenes}});
  }
  auto defaults = platform::UserDefaults::standard();
  // The key starts with the ID of the user signed in above, so the two must agree.
  defaults->setString(tavemo::jsonText({{"etag", "1"}, {"sections", sections}}), "1234sceneshelf");
  defaults->synchronize();
}

void BM_FrameOfTheShelfWhileScrolling(benchmark::State& state) {
  // A manual clock lets the three seconds below pass without waiting.
  platform::Clock::setCurrent(std::make_shared<platform::ManualClock>(std::chrono::system_clock::now()));
  platform::render::Image::setScreenScale(2);
  seedShelf();
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  auto shelf = std::make_shared<tavemo::MainSceneViewController>();
  window->setRootViewController(shelf);
  platform::RunLoop::main().advance(3);  // the covers' fades are over
  auto table = shelf->tableView();
  window->layoutIfNeeded();
  const double bottom = table->maximumContentOffset().y;
  // A wrong section count means the stored shelf was not taken up; a bottom of 0 or less would
  // leave nothing to scroll.
  if (table->numberOfSections() != kRows || bottom <= 0) {
    state.SkipWithError("the shelf did not load");
    return;
  }
  tavemo::bench::WindowFrame frame;
  frame.paint(*window);  // fonts and pictures loaded once
  double y = -60, step = 7;
  for (auto _ : state) {
    y += step;
    // The step turns only after y has passed a limit, so an offset can lie up to 7 points outside:
    // going up, -60 is still in range, -67 turns the step, and the next frame is back at -60.
    if (y > bottom || y < -60) step = -step;
    table->setContentOffset({0, y});
    window->layoutIfNeeded();
    frame.paint(*window);
  }
  // The largest offset leaves out the part visible at the bottom, so the table's height is added
  // back.
  state.counters["contentHeight"] = bottom + table->frame().height;
}
BENCHMARK(BM_FrameOfTheShelfWhileScrolling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
