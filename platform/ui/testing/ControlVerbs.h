#pragma once
// Driver verbs for the pickers, the edit menu, the search bar and the message composer: what
// a person does with them, through touches and typing in the driven window.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/testing/UIDriver.h"

namespace platform::ui {

class DatePicker;
class MessageComposeViewController;
class PickerView;
class SearchBar;

namespace verbs {

// Turns the column's wheel with slow finger strokes until `row` rests in the selection band
// (and the picker's delegate has heard of it). False when the row does not exist or the wheel
// cannot be reached.
bool selectPickerRow(const UIDriver& driver, PickerView& picker, int component, int row);
// Turns the year, month and day wheels to the local day of `day`; answers whether the picker
// now shows that day (a day outside its range comes back clamped, and answers false).
bool chooseDate(const UIDriver& driver, DatePicker& picker, TimePoint day);

// The edit menu on screen: its item titles in order, and a tap on one of them.
std::vector<std::string> menuItemTitles(const UIDriver& driver);
bool tapMenuItem(const UIDriver& driver, std::string_view title);

// Types into the bar's field (tapping it first) and presses the search key.
bool searchFor(const UIDriver& driver, SearchBar& bar, const std::string& text);
bool tapSearchCancel(const UIDriver& driver, SearchBar& bar);

// The composer on screen, if one is.
std::shared_ptr<MessageComposeViewController> visibleComposer(const UIDriver& driver);

}  // namespace verbs
}  // namespace platform::ui
