// The main screen of a signed-in user: a cold start, from the start of a new process to the
// first painted frame at scale 2 (each iteration runs this program again in its one-start
// mode), and one frame of the main screen at scale 2 once it is up.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "account/User.h"
#include "app/AppDelegate.h"
#include "app/BaseViewController.h"
#include "bench/WindowFrame.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/views/Window.h"
#include "store/dao.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

fs::path gSelf;
const fs::path kHome = fs::temp_directory_path() / "tavemo-bench-main-screen";

// An installation with a signed-in account that has seen the update guide; made once per run.
void seedSignedInUser() {
  static bool seeded = false;
  if (seeded) return;
  seeded = true;
  fs::remove_all(kHome);
  platform::AppFolders::setCurrent(platform::AppFolders::at(kHome, platform::AppFolders::defaultResources()));
  platform::AppFolders::current().create();
  tavemo::dao::getInstance()->DBVersionUpdateTo("2");
  tavemo::dao::getInstance()->insertInto("user", {{"uid", "1234"}, {"name", "我"}});
  tavemo::User::setCurrentUserID("1234", false, "me@example.com");
  tavemo::BaseViewController::persistNoNeedUpdateGuide();
  platform::Environment::current().setObject<tavemo::dao>(nullptr);  // closed, as at the end of a run
}

std::shared_ptr<tavemo::AppDelegate> launchApp() {
  platform::render::Image::setScreenScale(2);
  auto delegate = std::make_shared<tavemo::AppDelegate>();
  Application::shared().setDelegate(delegate);
  Application::shared().launch();
  return delegate;
}

// One start: launch, paint the first frame, leave at once.
int startOnce() {
  auto delegate = launchApp();
  tavemo::bench::WindowFrame frame;
  frame.paint(*delegate->window());
  if (!delegate->rootViewController()) return 1;  // not the main screen
  std::fflush(stdout);
  _exit(0);
}

void BM_ColdStartToFirstPaintedMainScreen(benchmark::State& state) {
  seedSignedInUser();
  std::string home = "TAVEMO_HOME=" + kHome.string();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TAVEMO_HOME=", 12) != 0) env.push_back(*e);
  env.push_back(home.data());
  env.push_back(nullptr);
  std::string self = gSelf.string();
  char once[] = "--start-once";
  char* argv[] = {self.data(), once, nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) {
      state.SkipWithError("cannot start the app");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the start did not reach the main screen");
      return;
    }
  }
}
BENCHMARK(BM_ColdStartToFirstPaintedMainScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FrameOfTheMainScreen(benchmark::State& state) {
  seedSignedInUser();
  // On a manual clock the launch's splash (1 s) is over at once: the steady main screen.
  platform::Clock::setCurrent(std::make_shared<platform::ManualClock>(std::chrono::system_clock::now()));
  static auto delegate = launchApp();
  platform::RunLoop::main().advance(1.5);
  if (!delegate->rootViewController() || delegate->window()->viewWithTag(tavemo::AppDelegate::kSplashTag)) {
    state.SkipWithError("not the main screen");
    return;
  }
  tavemo::bench::WindowFrame frame;
  frame.paint(*delegate->window());  // fonts and pictures loaded once
  for (auto _ : state) frame.paint(*delegate->window());
}
BENCHMARK(BM_FrameOfTheMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gSelf = fs::canonical("/proc/self/exe");
  if (argc > 1 && std::strcmp(argv[1], "--start-once") == 0) return startOnce();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
