#pragma once
// Drives a window the way a person would, for tests: finds what is on screen (by tag, class
// or text), taps views, rows and alert or sheet buttons, types, drags and swipes, moves the
// manual clock on, and takes snapshots. Every action ends with the main run loop settled.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/IndexPath.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

class UIDriver {
 public:
  // Drives the given window, or the key window at the time of each call.
  explicit UIDriver(std::shared_ptr<Window> window = nullptr);

  Window& window() const;

  // Runs what the main loop has ready and lays the window out.
  void settle() const;
  // Moves the manual clock on (timers, delayed calls, animation completions), then settles.
  void advance(double seconds) const;

  // What is on screen: views not hidden, not transparent, not clipped away, back to front.
  std::vector<std::shared_ptr<View>> visibleViews() const;
  bool isVisible(const View& view) const;
  std::shared_ptr<View> viewWithTag(int tag) const;
  // The frontmost visible view showing exactly this text (labels, buttons, fields, picture names).
  std::shared_ptr<View> viewWithText(std::string_view text) const;
  bool hasText(std::string_view text) const { return viewWithText(text) != nullptr; }
  // Whether any visible view's text contains `part`.
  bool showsText(std::string_view part) const;
  std::vector<std::string> visibleTexts() const;

  template <class T>
  std::vector<std::shared_ptr<T>> findAll(const std::function<bool(const T&)>& match = {}) const {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& v : visibleViews())
      if (auto t = std::dynamic_pointer_cast<T>(v); t && (!match || match(*t))) found.push_back(t);
    return found;
  }
  // The frontmost visible one.
  template <class T>
  std::shared_ptr<T> find(const std::function<bool(const T&)>& match = {}) const {
    auto all = findAll<T>(match);
    return all.empty() ? nullptr : all.back();
  }

  // The verbs a view offers (DriverAction.h), and doing one of them as a person would.
  // perform answers false when the view offers no such verb or the verb could not be done.
  std::vector<std::string> actionNames(View& view) const;
  bool perform(View& view, std::string_view action, const std::string& value = {}) const;
  bool perform(const std::shared_ptr<View>& view, std::string_view action, const std::string& value = {}) const {
    return view && perform(*view, action, value);
  }

  // Taps. Each answers whether the touch reached the view (false when it is not on screen
  // or something else lies over it).
  bool tap(const View& view) const;
  bool tap(const std::shared_ptr<View>& view) const { return view && tap(*view); }
  bool tapAt(Point windowPoint) const;
  bool tapText(std::string_view text) const;
  // Scrolls the row into view first; taps the row itself, not a button inside it.
  bool tapRow(TableView& table, IndexPath indexPath) const;

  // Typing into the first responder; typeInto taps the field first.
  bool typeText(const std::string& text) const;
  bool typeInto(TextField& field, const std::string& text) const;
  bool pressReturn() const;
  bool pressBackspace() const;

  // A finger put on the view's middle, moved by `delta` over `seconds` (the manual clock moves
  // with it) and lifted.
  bool drag(const View& view, Point delta, double seconds = 0.3, int steps = 10) const;
  bool swipe(const View& view, Point delta) const { return drag(view, delta, 0.1, 5); }
  // Swipes the row to the left, bringing up its delete button.
  bool swipeToDelete(TableView& table, IndexPath indexPath) const;
  bool tapDeleteConfirmation(TableView& table) const;

  // Alerts and action sheets on screen (the topmost).
  std::shared_ptr<AlertView> currentAlert() const;
  std::shared_ptr<ActionSheet> currentActionSheet() const;
  bool tapAlertButton(int index) const;
  bool tapAlertButton(std::string_view title) const;
  bool tapSheetButton(int index) const;
  bool tapSheetButton(std::string_view title) const;

  // The screen on top: the window's root, what it presented, the top of a navigation stack.
  std::shared_ptr<ViewController> visibleViewController() const;

  // A PNG of the whole window at the scale (1: 320 × 480 pixels, 2: 640 × 960), every view in
  // its final state, or with running animations where the clock has them.
  bool snapshot(const std::filesystem::path& file, double scale = 2, bool showAnimations = false) const;

 private:
  class Input;
  // Where a person would touch the view, in window coordinates; false when none of it shows.
  bool touchPoint(const View& view, Point* point) const;
  bool reaches(const View& target, Point point) const;

  std::shared_ptr<Window> window_;
};

}  // namespace platform::ui
