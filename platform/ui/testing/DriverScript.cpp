/*
 * Reads a JSON list of steps, each an object with exactly one verb, and plays them through a UI
 * driver. The whole script is checked for form before anything runs, and the runner relies on
 * that, for instance when it takes a step's target as present. Running stops at the first step
 * that fails; the reason is passed up as text and gets the step's number, counted from 1.
 */
#include "platform/ui/testing/DriverScript.h"

#include "platform/foundation/FileSystem.h"

#include <chrono>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {

using nlohmann::json;

// The verbs and whether their text is required.
const std::set<std::string> kVerbs = {"open", "post", "tap", "do", "type", "alert", "sheet", "advance", "expect", "shoot", "wait"};

// A bare string is short for {"text": ...}. On failure `why` is filled and nothing is returned.
std::optional<DriverSelector> parseSelector(const json& j, std::string* why) {
  DriverSelector s;
  if (j.is_string()) {
    s.text = j.get<std::string>();
    return s;
  }
  if (!j.is_object()) {
    *why = "a selector is a text or an object";
    return std::nullopt;
  }
  for (const auto& [key, v] : j.items()) {
    // The type is part of each condition, so {"tag": "3"} is reported as an unknown entry just
    // like a misspelt key.
    if (key == "class" && v.is_string()) s.className = v.get<std::string>();
    else if (key == "text" && v.is_string()) s.text = v.get<std::string>();
    else if (key == "value" && v.is_string()) s.value = v.get<std::string>();
    else if (key == "tag" && v.is_number_integer()) s.tag = v.get<int>();
    else {
      *why = "unknown selector entry \"" + key + "\"";
      return std::nullopt;
    }
  }
  // A selector without entries would match every view.
  if (!s.className && !s.text && !s.tag && !s.value) {
    *why = "an empty selector";
    return std::nullopt;
  }
  return s;
}

// Lets a script write 2 or "2" alike; other kinds of value become their JSON text, such as true.
std::string text(const json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_number_integer()) return std::to_string(j.get<long long>());
  return j.dump();
}

std::optional<DriverStep> parseStep(const json& j, std::string* why) {
  if (!j.is_object()) {
    *why = "a step is an object";
    return std::nullopt;
  }
  DriverStep step;
  // The verb is found in a pass of its own because the other entries are judged by it, and the
  // JSON library hands keys out sorted: "into" comes before "type".
  for (const auto& [key, v] : j.items()) {
    if (kVerbs.count(key)) {
      if (!step.verb.empty()) {
        *why = "two verbs, \"" + step.verb + "\" and \"" + key + "\"";
        return std::nullopt;
      }
      step.verb = key;
    }
  }
  if (step.verb.empty()) {
    *why = "no verb";
    return std::nullopt;
  }
  for (const auto& [key, v] : j.items()) {
    if (key == step.verb) continue;
    // An entry that fails its condition falls through to the "unexpected" error: a repeat of 0,
    // say, or "on" in a "tap" step.
    if (key == "value") step.value = text(v);
    else if (key == "repeat" && v.is_number_integer() && v.get<int>() >= 1) step.repeat = v.get<int>();
    else if ((key == "on" || key == "into") && (step.verb == "do" || step.verb == "type")) {
      step.target = parseSelector(v, why);
      if (!step.target) return std::nullopt;
    } else {
      *why = "unexpected \"" + key + "\" in a \"" + step.verb + "\" step";
      return std::nullopt;
    }
  }
  const json& arg = j.at(step.verb);
  if (step.verb == "advance") {
    if (!arg.is_number() || arg.get<double>() < 0) {
      *why = "\"advance\" takes a number of seconds";
      return std::nullopt;
    }
    step.seconds = arg.get<double>();
  } else if (step.verb == "tap") {
    step.target = parseSelector(arg, why);
    if (!step.target) return std::nullopt;
  } else {
    // Only "alert" and "sheet" also take a whole number, which is turned into text below, so 1 and
    // "1" mean the same button.
    if (!arg.is_string() && !(arg.is_number_integer() && (step.verb == "alert" || step.verb == "sheet"))) {
      *why = "\"" + step.verb + "\" takes a text";
      return std::nullopt;
    }
    step.name = text(arg);
  }
  // Running "do" reads the target without a check. A "type" step may go without one and then types
  // wherever typing goes.
  if (step.verb == "do" && !step.target) {
    *why = "\"do\" needs \"on\"";
    return std::nullopt;
  }
  // The name is joined to the picture folder and ".png", so a slash would lead to another folder.
  // The test for an empty name comes before the look at its first character.
  if (step.verb == "shoot" && (step.name.empty() || step.name.find('/') != std::string::npos || step.name[0] == '.')) {
    *why = "a picture name is a plain file name";
    return std::nullopt;
  }
  return step;
}

}  // namespace

bool DriverSelector::matches(const View& view) const {
  // Entries that are not set do not restrict; those that are set must all be equal, the text as a
  // whole and not as a part.
  if (className && view.className() != *className) return false;
  if (text && view.displayedText() != *text) return false;
  if (tag && view.tag() != *tag) return false;
  if (value && view.driverValue() != *value) return false;
  return true;
}

std::string DriverSelector::describe() const {
  json j = json::object();
  if (className) j["class"] = *className;
  if (text) j["text"] = *text;
  if (tag) j["tag"] = *tag;
  if (value) j["value"] = *value;
  // By default dump throws on text that is not valid UTF-8; here such bytes are replaced, so an
  // error message can still be built.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<DriverScript> DriverScript::parse(const std::string& source, std::string* error) {
  // With exceptions off, malformed JSON comes back as a discarded value, tested next.
  json j = json::parse(source, nullptr, false);
  if (j.is_discarded() || !j.is_array()) {
    if (error) *error = "the script is not a JSON list of steps";
    return std::nullopt;
  }
  DriverScript script;
  for (std::size_t i = 0; i < j.size(); ++i) {
    std::string why;
    auto step = parseStep(j[i], &why);
    if (!step) {
      if (error) *error = "step " + std::to_string(i + 1) + ": " + why;
      return std::nullopt;
    }
    script.steps_.push_back(std::move(*step));
  }
  return script;
}

std::optional<DriverScript> DriverScript::load(const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  auto text = FileSystem::current().read(file, kResourceFileLimit, ec);
  if (!text) {
    if (error) *error = "cannot read " + file.string() + ": " + ec.message();
    return std::nullopt;
  }
  return parse(*text, error);
}

DriverScriptRunner::DriverScriptRunner(const UIDriver& driver, const ScreenRegistry& screens, Options options)
    : driver_(driver), screens_(screens), options_(std::move(options)) {}

std::vector<std::shared_ptr<View>> DriverScriptRunner::matching(const DriverSelector& selector) const {
  std::vector<std::shared_ptr<View>> found;
  auto all = driver_.visibleViews();
  // Turns the driver's order round, so the view it lists last is tried first.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (selector.matches(**it)) found.push_back(*it);
  return found;
}

bool DriverScriptRunner::run(const DriverScript& script) {
  error_.clear();
  const auto& steps = script.steps();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (int n = 0; n < steps[i].repeat; ++n) {
      std::string why;
      if (!runStep(steps[i], &why)) {
        error_ = "step " + std::to_string(i + 1) + " (" + steps[i].verb +
                 (steps[i].name.empty() ? "" : " " + steps[i].name) + ")";
        // The count appears only for repeated steps, as in "step 3 (tap), time 2: ...".
        if (steps[i].repeat > 1) error_ += ", time " + std::to_string(n + 1);
        error_ += ": " + why;
        return false;
      }
    }
  }
  return true;
}

std::string DriverScriptRunner::expand(std::string text) const {
  for (const auto& [name, value] : options_.variables) {
    const std::string mark = "{{" + name + "}}";
    // The search goes on after the inserted value, so a value that contains its own mark does not
    // loop for ever. Marks without a variable stay as they are.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

bool DriverScriptRunner::runStep(const DriverStep& step, std::string* why) {
  const std::string& verb = step.verb;
  // Each step starts from a settled screen, whatever the one before set off.
  driver_.settle();
  if (verb == "open") {
    if (!screens_.contains(step.name)) {
      *why = "no screen of that name";
      return false;
    }
    if (!screens_.open(driver_.window(), step.name, step.value)) {
      *why = "the screen could not be opened here";
      return false;
    }
    driver_.settle();
    return true;
  }
  if (verb == "post") {
    NotificationCenter::defaultCenter().post(step.name);
    driver_.settle();
    return true;
  }
  if (verb == "advance") {
    driver_.advance(step.seconds);
    return true;
  }
  if (verb == "expect") {
    if (driver_.showsText(step.name)) return true;
    *why = "not on screen";
    return false;
  }
  // Met by the text on screen or by the nib name of the visible view controller.
  if (verb == "wait") {
    // Answers from the network arrive in real time, whatever the clock says.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.waitSeconds);
    for (;;) {
      driver_.settle();
      auto visible = driver_.visibleViewController();
      // Looked at before the deadline, so even a wait of 0 seconds checks once.
      if (driver_.showsText(step.name) || (visible && visible->nibName() == step.name)) return true;
      if (std::chrono::steady_clock::now() > deadline) break;
      // The condition is never true, so each turn of the loop is ended by the 0.02 limit, after
      // which the screen is looked at again.
      RunLoop::main().runUntil([] { return false; }, 0.02);
    }
    *why = "neither on screen nor the screen on view in time";
    return false;
  }
  if (verb == "alert" || verb == "sheet") {
    std::shared_ptr<View> overlay =
        verb == "alert" ? std::shared_ptr<View>(driver_.currentAlert()) : std::shared_ptr<View>(driver_.currentActionSheet());
    if (!overlay) {
      *why = "none on screen";
      return false;
    }
    if (driver_.perform(overlay, "choose button", step.name)) return true;
    *why = "no such button";
    return false;
  }
  if (verb == "type" && !step.target) {
    if (driver_.typeText(expand(step.name))) return true;
    *why = "nothing takes typing";
    return false;
  }
  if (verb == "shoot") {
    std::error_code ec;
    // The error is not looked at here: a folder that could not be made shows up as a picture that
    // could not be written.
    std::filesystem::create_directories(options_.pictureFolder, ec);
    auto file = options_.pictureFolder / (step.name + ".png");
    if (!driver_.snapshot(file, options_.scale, true)) {
      *why = "could not write " + file.string();
      return false;
    }
    // Only pictures that were written are listed, and they are listed before the callback hears of
    // them.
    pictures_.push_back(file);
    if (onPicture_) onPicture_(file);
    return true;
  }
  // A verb on a view: tap, do, type into.
  std::string action = verb == "do" ? step.name : verb;
  // Variables are filled in only for typed text; the value of a "do" step is passed on as written.
  std::string value = verb == "type" ? expand(step.name) : step.value;
  // The target is present here: parsing demands it for "tap" and "do", and a "type" without one
  // has already returned.
  auto candidates = matching(*step.target);
  if (candidates.empty()) {
    *why = "no view on screen matches " + step.target->describe();
    return false;
  }
  // Several views may match, and one that refuses the action does not fail the step: the next is
  // tried, and the first success ends it.
  for (const auto& view : candidates) {
    if (action == "tap" ? driver_.tap(view) : driver_.perform(view, action, value)) return true;
  }
  *why = "\"" + action + "\" could not be done on " + step.target->describe();
  return false;
}

}  // namespace platform::ui
