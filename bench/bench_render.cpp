// A whole frame of the window at scale 2 (640 × 960 pixels): status bar, navigation bar with
// its picture and a screen filled with table rows (picture, title, detail, disclosure), painted
// as the window shell paints it. Also while scrolling, where rows come and go between frames,
// and the registration form with the keyboard focus.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "account/RegisterViewController.h"
#include "bench/WindowFrame.h"
#include "kit/MainGoPathViewController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/Window.h"

namespace {

using namespace platform;
using namespace platform::ui;

// A list of family members, as the family screen shows them.
class Members : public TableViewController {
 public:
  Members() { setTitle("家人朋友管理"); }
  int numberOfRowsInSection(TableView&, int) override { return 200; }
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) override { return 50; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCellWithIdentifier("member");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "member");
      cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
      cell->imageView()->setImage(render::Image::named("relation.png"));
    }
    static const char* names[] = {"我", "妈妈", "爸爸", "外婆", "小明", "王阿姨"};
    static const char* types[] = {"平和质", "气虚质", "阳虚质", "阴虚质", "痰湿质", "还未测试"};
    cell->textLabel()->setText(names[ip.row % 6] + std::to_string(ip.row));
    cell->detailTextLabel()->setText(types[ip.row % 6]);
    return cell;
  }
};

struct Screen {
  Screen() {
    AppFolders::setCurrent(
        AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench-render", AppFolders::defaultResources()));
    render::Image::setScreenScale(2);
    window = std::make_shared<Window>();
    list = std::make_shared<Members>();
    auto nav = std::make_shared<NavigationController>(list);
    nav->view();
    nav->navigationBar()->setBackgroundImage(render::Image::named("header.png"));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    frame();  // fonts and pictures loaded once, as after the first frame of the app
  }
  void frame() { painted.paint(*window); }
  std::shared_ptr<Window> window;
  std::shared_ptr<Members> list;
  tavemo::bench::WindowFrame painted;
};

void BM_FrameOfAFullTable(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) screen.frame();
  state.counters["rows"] = static_cast<double>(screen.list->tableView()->visibleCells().size());
}
BENCHMARK(BM_FrameOfAFullTable)->Unit(benchmark::kMillisecond);

void BM_FrameWhileScrolling(benchmark::State& state) {
  Screen screen;
  auto table = screen.list->tableView();
  double y = 0;
  for (auto _ : state) {
    y += 7;  // a steady drag: a new row every few frames
    if (y > 8000) y = 0;
    table->setContentOffset({0, y});
    screen.frame();
  }
}
BENCHMARK(BM_FrameWhileScrolling)->Unit(benchmark::kMillisecond);

// The registration form being filled in: the e-mail field has the focus (caret, clear button),
// the password rows show their dots, the footer pictures lie under the rows.
void BM_FrameOfTheRegistrationFormWithTheFocus(benchmark::State& state) {
  AppFolders::setCurrent(
      AppFolders::at(std::filesystem::temp_directory_path() / "tavemo-bench-render", AppFolders::defaultResources()));
  render::Image::setScreenScale(2);
  auto window = std::make_shared<Window>();
  auto form = std::make_shared<tavemo::RegisterViewController>();
  window->setRootViewController(std::make_shared<tavemo::MainGoPathViewController>(form));
  window->makeKeyAndVisible();
  RunLoop::main().runUntilIdle();
  form->passwordField()->setText("secret-123");
  form->rePasswordField()->setText("secret-12");
  form->emailField()->becomeFirstResponder();
  window->insertText("mei@example.com");
  tavemo::bench::WindowFrame painted;
  painted.paint(*window);
  for (auto _ : state) painted.paint(*window);
  state.counters["focused"] = form->emailField()->isFirstResponder() ? 1 : 0;
  window->setRootViewController(nullptr);
}
BENCHMARK(BM_FrameOfTheRegistrationFormWithTheFocus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
