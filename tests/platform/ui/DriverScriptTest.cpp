// The scripted tour's steps: read from JSON with clear errors, run through the driver
// against screens opened by name.

#include "platform/ui/testing/DriverScript.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Each bad script must give no result and an exact message, with steps counted from 1. A good
// script then shows how the entries are stored.
TEST(DriverScriptParseTest, BadScriptsAreRefusedWithTheStepThatIsWrong) {
  struct Case {
    const char* json;
    const char* error;
  };
  // In the second script the first step is valid, so the message has to name step 2. In the third
  // the verbs are reported as "shoot" and "tap", which is not the order they are written in.
  for (const Case& c : std::vector<Case>{
           {"{}", "the script is not a JSON list of steps"},
           {"[{\"shoot\": \"a\"}, {\"jump\": 1}]", "step 2: no verb"},
           {"[{\"tap\": \"a\", \"shoot\": \"b\"}]", "step 1: two verbs, \"shoot\" and \"tap\""},
           {"[{\"advance\": \"soon\"}]", "step 1: \"advance\" takes a number of seconds"},
           {"[{\"do\": \"choose\"}]", "step 1: \"do\" needs \"on\""},
           {"[{\"do\": \"choose\", \"on\": {\"colour\": \"red\"}}]", "step 1: unknown selector entry \"colour\""},
           {"[{\"shoot\": \"../escape\"}]", "step 1: a picture name is a plain file name"},
           {"[{\"open\": \"main\", \"repeat\": 0}]", "step 1: unexpected \"repeat\" in a \"open\" step"},
       }) {
    std::string error;
    EXPECT_FALSE(DriverScript::parse(c.json, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
  std::string error;
  auto script = DriverScript::parse(R"([{"do": "choose", "on": {"class": "SegmentedControl", "value": ""},
                                        "value": 2, "repeat": 3}, {"tap": {"tag": 7}}])",
                                    &error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->steps().size(), 2u);
  // A JSON number is kept as text, the form in which verbs take their values, while the repeat
  // count stays a number.
  EXPECT_EQ(script->steps()[0].value, "2");
  EXPECT_EQ(script->steps()[0].repeat, 3);
  EXPECT_EQ(script->steps()[1].target->tag, 7);
}

// The screen the scripts fill in. Scripts find the field by tag 5 and the button by its title, and
// the saved text changes only when the button's action runs, so it proves both the typing and the
// tap.
class Form : public ViewController {
 public:
  void viewDidLoad() override {
    name = std::make_shared<TextField>(Rect{10, 10, 200, 30});
    name->setTag(5);
    view()->addSubview(name);
    auto save = std::make_shared<Button>(ButtonType::RoundedRect, Rect{10, 60, 100, 40});
    save->setTitle("保存");
    save->addTarget(ControlEventTouchUpInside, action(&Form::save));
    view()->addSubview(save);
  }
  void save() { saved = name->text(); }
  std::shared_ptr<TextField> name;
  std::string saved;
};

// Registers two screens by name and runs scripts against them. The form needs the navigation that
// "home" sets up, so a script opens "home" first.
class DriverScriptRunTest : public tavemo::test::ScreenTest {
 protected:
  DriverScriptRunTest() {
    screens.add("home", ScreenPresentation::Root,
                [](const ScreenRequest&) { return std::make_shared<NavigationController>(std::make_shared<ViewController>()); });
    // The step's value arrives as the request's argument. "refuse" yields no screen, to provoke
    // the opening error; any other value becomes the title, which a later "expect" can look for.
    // The form is kept so that tests can inspect it.
    screens.add("form", ScreenPresentation::Push, [this](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
      if (request.argument == "refuse") return nullptr;
      form = std::make_shared<Form>();
      form->setTitle(request.argument);
      return form;
    });
  }
  // The runner is a member so that its error and pictures can be read after the run. Each call
  // replaces it, but the driver and the screens already open carry over.
  bool run(const std::string& json) {
    std::string error;
    auto script = DriverScript::parse(json, &error);
    EXPECT_TRUE(script) << error;
    runner = std::make_unique<DriverScriptRunner>(driver, screens, DriverScriptRunner::Options{env.root() / "pictures", 1});
    // A failed EXPECT does not end the function, so the script is tested again before it is
    // dereferenced.
    return script && runner->run(*script);
  }
  ScreenRegistry screens;
  std::shared_ptr<Form> form;
  std::unique_ptr<DriverScriptRunner> runner;
};

TEST_F(DriverScriptRunTest, StepsOpenScreensByNameTypeTapAndShoot) {
  ASSERT_TRUE(run(R"([{"open": "home"}, {"open": "form", "value": "资料"}, {"advance": 0.5}, {"expect": "资料"},
                      {"type": "王小明", "into": {"tag": 5}}, {"tap": "保存"}, {"shoot": "form"}])"))
      << runner->error();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->saved, "王小明");
  ASSERT_EQ(runner->pictures().size(), 1u);
  EXPECT_EQ(runner->pictures()[0].filename(), "form.png");
  // Checks only that a picture of some substance was written, not what it shows.
  EXPECT_GT(std::filesystem::file_size(runner->pictures()[0]), 1000u);
}

TEST_F(DriverScriptRunTest, WaitsForWorkFromAnotherThreadAndFillsVariablesIntoTypedText) {
  std::string error;
  auto script = DriverScript::parse(R"([{"open": "home"}, {"open": "form"}, {"advance": 0.5},
      {"type": "u{{run}}@example.com", "into": {"tag": 5}}, {"wait": "已到达"}])", &error);
  ASSERT_TRUE(script) << error;
  DriverScriptRunner::Options options{env.root() / "pictures", 1};
  options.variables = {{"run", "1234"}};
  options.waitSeconds = 30;
  runner = std::make_unique<DriverScriptRunner>(driver, screens, options);
  // An answer that comes from elsewhere while the script waits, as a server's does.
  std::thread answer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Views are changed on the main run loop, so the other thread only posts the work. The label
    // can appear only if the runner keeps that loop turning while it waits.
    platform::RunLoop::main().post([this] {
      driver.window().addSubview(Label::withText({10, 420, 200, 30}, "已到达", Font::systemFontOfSize(15), Color::black()));
    });
  });
  bool ran = runner->run(*script);
  // The thread is joined before the result is asserted: a failed ASSERT returns at once, and
  // destroying a thread that is still joinable ends the whole program.
  answer.join();
  ASSERT_TRUE(ran) << runner->error();
  EXPECT_EQ(form->name->text(), "u1234@example.com");

  // With no time to wait and a text that nobody adds, the step must fail rather than hang.
  options.waitSeconds = 0;
  runner = std::make_unique<DriverScriptRunner>(driver, screens, options);
  auto never = DriverScript::parse(R"([{"wait": "没有的字"}])", &error);
  EXPECT_FALSE(runner->run(*never));
  EXPECT_EQ(runner->error(), "step 1 (wait 没有的字): neither on screen nor the screen on view in time");
}

TEST_F(DriverScriptRunTest, TheFirstStepThatCannotBeDoneStopsTheRunAndSaysWhy) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The order of these cases matters, because all of them share one window. The second needs a
  // window without navigation, so it must run before any case that opens "home".
  for (const Case& c : std::vector<Case>{
           {R"([{"open": "nowhere"}])", "step 1 (open nowhere): no screen of that name"},
           {R"([{"open": "form"}])", "step 1 (open form): the screen could not be opened here"},  // no navigation
           {R"([{"open": "home"}, {"open": "form", "value": "refuse"}])",
            "step 2 (open form): the screen could not be opened here"},
           {R"([{"open": "home"}, {"expect": "没有的字"}, {"shoot": "never"}])", "step 2 (expect 没有的字): not on screen"},
           {R"([{"open": "home"}, {"tap": "保存"}])", "step 2 (tap): no view on screen matches {\"text\":\"保存\"}"},
           {R"([{"open": "home"}, {"alert": "知道了"}])", "step 2 (alert 知道了): none on screen"},
       }) {
    EXPECT_FALSE(run(c.json)) << c.json;
    // An error gives the step, its verb and plain value, then the reason. A tap on a bare string
    // is reported as a selector on "text".
    EXPECT_EQ(runner->error(), c.error) << c.json;
    // The fourth script would take a picture after its failing step, so an empty list shows that
    // the run stopped there.
    EXPECT_TRUE(runner->pictures().empty());
  }
}

}  // namespace
}  // namespace platform::ui
