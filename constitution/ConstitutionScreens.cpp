/*
 * Registers two screen factories. "questionnaire" builds a test whose delegate is one shared
 * presenter, aimed at the navigation controller of the screen on view, and the presenter pushes
 * the result there when the test finishes. "result" splits its argument into scores and gender and
 * builds the result screen directly. Both return null for an argument they cannot read.
 */
#include "constitution/ConstitutionScreens.h"

#include <memory>
#include <optional>

#include "constitution/TizhiAnalyze.h"
#include "constitution/TizhiResult.h"
#include "constitution/TizhiTest.h"
#include "platform/ui/controllers/NavigationController.h"

namespace tavemo {

using namespace platform::ui;

namespace {

// Shows a finished test's result on the navigation stack the questionnaire was opened from;
// nothing is stored (storing the exam is the family screens' work).
class ResultPresenter : public TizhiTestDelegate {
 public:
  void setNavigationController(std::weak_ptr<NavigationController> nav) { nav_ = std::move(nav); }
  void TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest&) override {
    if (auto nav = nav_.lock()) nav->pushViewController(std::make_shared<TizhiResult>(result), false);
  }
  void TTDidQuitTest(TizhiTest& test) override { test.dismissModalViewControllerAnimated(true); }

 private:
  // Weak, so the long-lived presenter does not keep a navigation stack alive; once the stack is
  // gone, a finished test pushes nothing.
  std::weak_ptr<NavigationController> nav_;
};

// An empty text counts as gender 1; anything else but "1" or "2" gives nothing.
std::optional<int> gender(std::string_view text) {
  if (text.empty()) return 1;
  if (text == "1" || text == "2") return text[0] - '0';
  return std::nullopt;
}

}  // namespace

void registerConstitutionScreens(ScreenRegistry& registry) {
  // One presenter serves every questionnaire the registry opens; the registry keeps it.
  auto presenter = std::make_shared<ResultPresenter>();
  registry.add("questionnaire", ScreenPresentation::Present,
               [presenter](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
                 auto g = gender(request.argument);
                 if (!g) return nullptr;
                 // Set at each opening because the presenter is shared: the latest questionnaire
                 // decides where results go.
                 presenter->setNavigationController(request.visible ? request.visible->navigationController() : nullptr);
                 auto test = std::make_shared<TizhiTest>();
                 test->setGender(*g);
                 test->setDelegate(presenter);
                 return test;
               });
  registry.add("result", ScreenPresentation::Push, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    auto bar = request.argument.rfind('|');
    if (bar == std::string::npos) return nullptr;
    auto g = gender(std::string_view(request.argument).substr(bar + 1));
    std::string scores = request.argument.substr(0, bar);
    // A trial analysis, so scores that do not parse or match no combination open no screen.
    if (!g || !TizhiAnalyze::analyzeScoreString(scores, *g)) return nullptr;
    return std::make_shared<TizhiResult>(scores, *g);
  });
}

}  // namespace tavemo
