/*
 * Works controls the way a finger would: wheels are turned by timed drags, menu items and buttons
 * are tapped, and text is typed through the driver. Choosing a date is built on selecting rows,
 * one wheel after another, and ends by reading the picker back. The verbs that act answer false as
 * soon as a step cannot be done.
 */
#include "platform/ui/testing/ControlVerbs.h"

#include <cmath>
#include <ctime>

#include "platform/ui/DatePicker.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"

namespace platform::ui::verbs {

namespace {
// A stroke moves the wheel by at most this many rows, slowly enough that it does not spin on.
constexpr int kRowsPerStroke = 3;
constexpr double kStrokeSpeed = 80;  // points per second
// Longer than any deceleration of a wheel.
constexpr double kRestTime = 3;

// Steps back to the whole second at or before `t` if the conversion went past it; otherwise a
// fraction before midnight could land on the next day.
std::tm localDay(TimePoint t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  if (std::chrono::system_clock::from_time_t(s) > t) --s;
  std::tm f{};
  localtime_r(&s, &f);
  return f;
}
}  // namespace

bool selectPickerRow(const UIDriver& driver, PickerView& picker, int component, int row) {
  if (row < 0 || row >= picker.numberOfRowsInComponent(component)) return false;
  auto wheel = picker.wheel(component);
  if (!wheel) return false;
  // Allows for a trip across all rows with three strokes to spare: 30 rows give 30 / 3 + 3 = 13.
  // The bound ends the loop if the wheel never settles on the row.
  int limit = picker.numberOfRowsInComponent(component) / kRowsPerStroke + 3;
  for (int stroke = 0; stroke < limit; ++stroke) {
    int current = picker.selectedRowInComponent(component);
    if (current == row) return true;
    // From row 2 to row 9 the strokes are 3, 3 and 1 rows. The position is read again each time,
    // so a stroke that falls short is made up by the next.
    int rows = std::clamp(row - current, -kRowsPerStroke, kRowsPerStroke);
    double dy = -rows * PickerView::kRowHeight;  // up brings later rows into the band
    if (!driver.drag(*wheel, {0, dy}, std::abs(dy) / kStrokeSpeed, 12)) return false;
    // The wheel has to come to rest before its row is read again.
    driver.advance(kRestTime);
  }
  return picker.selectedRowInComponent(component) == row;
}

// The day wheel is turned last, once year and month stand.
bool chooseDate(const UIDriver& driver, DatePicker& picker, TimePoint day) {
  std::tm want = localDay(day);
  auto& wheels = *picker.pickerView();
  // tm_year counts from 1900: for 2024 with a first year of 2000 the row is 124 + 1900 - 2000 =
  // 24.
  int yearRow = want.tm_year + 1900 - picker.firstYear();
  if (!selectPickerRow(driver, wheels, DatePicker::kYear, yearRow)) return false;
  if (!selectPickerRow(driver, wheels, DatePicker::kMonth, want.tm_mon)) return false;
  // Days count from 1, rows from 0.
  if (!selectPickerRow(driver, wheels, DatePicker::kDay, want.tm_mday - 1)) return false;
  std::tm got = localDay(picker.date());
  return got.tm_year == want.tm_year && got.tm_mon == want.tm_mon && got.tm_mday == want.tm_mday;
}

std::vector<std::string> menuItemTitles(const UIDriver& driver) {
  std::vector<std::string> titles;
  auto menu = MenuController::shared().menuView();
  if (!menu || !driver.isVisible(*menu)) return titles;
  for (const auto& v : menu->subviews())
    if (auto b = std::dynamic_pointer_cast<Button>(v); b && driver.isVisible(*b)) titles.push_back(b->currentTitle());
  return titles;
}

bool tapMenuItem(const UIDriver& driver, std::string_view title) {
  auto menu = MenuController::shared().menuView();
  if (!menu) return false;
  // The first button with exactly this title is tapped.
  for (const auto& v : menu->subviews())
    if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->currentTitle() == title) return driver.tap(b);
  return false;
}

bool searchFor(const UIDriver& driver, SearchBar& bar, const std::string& text) {
  auto field = bar.textField();
  if (!driver.typeInto(*field, text)) return false;
  return driver.pressReturn();
}

bool tapSearchCancel(const UIDriver& driver, SearchBar& bar) {
  auto cancel = bar.cancelButton();
  return cancel && driver.tap(cancel);
}

// Null when the controller on view is of another kind.
std::shared_ptr<MessageComposeViewController> visibleComposer(const UIDriver& driver) {
  return std::dynamic_pointer_cast<MessageComposeViewController>(driver.visibleViewController());
}

}  // namespace platform::ui::verbs
