#pragma once
// A list of driver steps read from JSON, run against a window: the scripted tour of the app,
// which each screen extends with its own steps. One step is one object:
//
//   {"open": "questionnaire", "value": "1"}   a screen by its registered name, with an argument
//   {"post": "flipToMainViewController"}      a notification on the default centre
//   {"tap": "登录"} or {"tap": {"tag": 1001}} the frontmost view with that text (or selector)
//   {"do": "choose", "on": {"class": "SegmentedControl", "value": ""}, "value": "2"}
//                                             a view's verb (DriverAction.h) on the frontmost
//                                             matching view that lets it be done
//   {"type": "文字"}, {"type": "x", "into": {…}} typing into the focus or into a field
//   {"alert": "知道了"}, {"sheet": "我放弃"}    a button of the alert or sheet on top
//   {"advance": 0.5}                          the manual clock moved on
//   {"expect": "测试结果"}                     fails unless a visible text contains it
//   {"wait": "BaseViewController"}            runs the main loop in real time (answers from a
//                                             server) until a visible text contains it or the
//                                             screen on view has that name
//
// Typed text may name the runner's variables as {{name}}.
//   {"shoot": "05-result"}                    a picture NAME.png, animations as they stand
//
// Any step may carry "repeat": N. A selector matches on "class" (the class name), "text"
// (the shown text), "tag" and "value" (the view's driver value; "" for none).

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ScreenRegistry.h"
#include "platform/ui/testing/UIDriver.h"

namespace platform::ui {

struct DriverSelector {
  std::optional<std::string> className;
  std::optional<std::string> text;
  std::optional<int> tag;
  std::optional<std::string> value;
  bool matches(const View& view) const;
  std::string describe() const;
};

struct DriverStep {
  std::string verb;
  std::string name;  // the verb's text: screen, notification, action, text, button, picture
  std::string value;
  double seconds = 0;
  std::optional<DriverSelector> target;
  int repeat = 1;
};

class DriverScript {
 public:
  // Nothing, and the reason in `error`, for a text that is not a list of known steps.
  static std::optional<DriverScript> parse(const std::string& json, std::string* error);
  static std::optional<DriverScript> load(const std::filesystem::path& file, std::string* error);

  const std::vector<DriverStep>& steps() const { return steps_; }

 private:
  std::vector<DriverStep> steps_;
};

class DriverScriptRunner {
 public:
  struct Options {
    std::filesystem::path pictureFolder = {};
    double scale = 2;
    // How long a "wait" step waits, in real seconds.
    double waitSeconds = 30;
    // Filled into typed text where it says {{name}}.
    std::map<std::string, std::string> variables = {};
  };

  DriverScriptRunner(const UIDriver& driver, const ScreenRegistry& screens, Options options);

  // Runs the steps in order and stops at the first that fails; answers whether all ran.
  bool run(const DriverScript& script);
  // "step 7 (do choose): …" for the step that failed.
  const std::string& error() const { return error_; }
  const std::vector<std::filesystem::path>& pictures() const { return pictures_; }
  // Told of each picture as it is written.
  void setPictureCallback(std::function<void(const std::filesystem::path&)> callback) {
    onPicture_ = std::move(callback);
  }

 private:
  bool runStep(const DriverStep& step, std::string* why);
  std::string expand(std::string text) const;
  std::vector<std::shared_ptr<View>> matching(const DriverSelector& selector) const;

  const UIDriver& driver_;
  const ScreenRegistry& screens_;
  Options options_;
  std::string error_;
  std::vector<std::filesystem::path> pictures_;
  std::function<void(const std::filesystem::path&)> onPicture_;
};

}  // namespace platform::ui
