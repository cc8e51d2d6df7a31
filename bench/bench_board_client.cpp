// One reload of the board strip for five people (the user and four family members) with every
// answer already in the permanent response cache: from the reload call until every page has
// its board and the window is painted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "account/User.h"
#include "bench/WindowFrame.h"
#include "board/YijiBoardViewController.h"
#include "net/Settings.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "server/LocalServer.h"
#include "store/dao.h"

namespace {

using namespace tavemo;

struct Strip {
  Strip() {
    namespace fs = std::filesystem;
    // Whatever an earlier run left is deleted, so the database and the response cache start empty
    // and the first reload has to ask the server.
    fs::path root = fs::temp_directory_path() / "tavemo-bench-board-client";
    fs::remove_all(root);
    platform::AppFolders::setCurrent(platform::AppFolders::at(root / "app", platform::AppFolders::defaultResources()));
    platform::render::Image::setScreenScale(2);
    server::LocalServer::Options options;
    options.dataDir = root / "server";
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    // A constructor has no benchmark state to report to, so a server that does not start ends the
    // process.
    if (!server->start(error)) std::abort();
    Settings s;
    s.requestEndpoint = s.imageHost = s.mobileHost = server->baseUrl();
    // The client signs with the key and secret of this very server, which is what lets its
    // requests verify.
    s.appKey = server->settings().appKey;
    s.appSecret = server->settings().appSecret;
    s.deviceId = "BENCH";
    Settings::setCurrent(s);
    platform::device::LocationManager::setLocationServicesEnabled(true);

    dao::getInstance()->DBVersionUpdateTo("2");
    dao::getInstance()->insertInto("user", {{"uid", "12"}, {"name", "我"}, {"tizhi", "B"}, {"birthday", "19800101"},
                                            {"gender", "2"}, {"city", "北京"}, {"province", "北京"}});
    const char* cities[][3] = {{"妈妈", "武汉", "湖北"}, {"爸爸", "广州", "广东"}, {"姐姐", "成都", "四川"},
                               {"儿子", "杭州", "浙江"}};
    int rid = 1001;
    for (auto& c : cities)
      dao::getInstance()->insertInto("relations", {{"uid", "12"}, {"rid", std::to_string(rid++)}, {"name", c[0]},
                                                   {"status", "1"}, {"tizhi", "C"}, {"birthday", "19550505"},
                                                   {"city", c[1]}, {"province", c[2]}});
    User::setCurrentUserID("12", false, "me@example.com");
    window = std::make_shared<platform::ui::Window>();
    board = std::make_shared<YijiBoardViewController>();
    window->setRootViewController(board);
    window->makeKeyAndVisible();
    waitForBoards();  // the first reload fills the cache from the server
    frame.paint(*window);
  }
  // Runs the main loop until every page has a board other than the one it had on entry, or the
  // limit of 30 is reached. Call it right after starting a reload, before the loop has run: a
  // board delivered earlier would count as old, and the wait would go on for a newer one.
  void waitForBoards() {
    // Holding the old contexts keeps them alive, so a new one cannot be allocated at an old
    // address and pass for unchanged.
    auto before = contexts();
    platform::RunLoop::main().runUntil(
        [&] {
          auto now = contexts();
          // A page beyond the end of the old list has nothing to compare with and only needs a
          // board; with five pages before and after, all five must change.
          for (std::size_t i = 0; i < now.size(); ++i)
            if (!now[i] || (i < before.size() && now[i] == before[i])) return false;
          return true;
        },
        30);
  }
  std::vector<std::shared_ptr<YijiBoardContext>> contexts() const {
    std::vector<std::shared_ptr<YijiBoardContext>> all;
    for (const auto& page : board->allPersonsYijiSingleView) all.push_back(page->yijiBoard->currentContext);
    return all;
  }

  std::unique_ptr<server::LocalServer> server;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<YijiBoardViewController> board;
  bench::WindowFrame frame;
};

void BM_BoardReloadFivePeopleCached(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the server, the database and the first reload are then set up once, outside the timed
  // loop.
  static Strip strip;
  for (auto _ : state) {
    strip.board->reloadYiJiBoardData();
    strip.waitForBoards();
    strip.frame.paint(*strip.window);
  }
  state.counters["pages"] = static_cast<double>(strip.board->allPersonsYijiSingleView.size());
}
BENCHMARK(BM_BoardReloadFivePeopleCached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
