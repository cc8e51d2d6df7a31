#pragma once
// A date-only picker: year, month and day wheels in the Gregorian calendar, read in the
// device's time zone. The date keeps its time of day when another day is chosen, and is held
// within the minimum and maximum dates: a day chosen outside them turns the wheels back to
// the nearest allowed date. A date changed by a touch sends value-changed; setDate does not.

#include <memory>
#include <optional>

#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/PickerView.h"

namespace platform::ui {

class DatePicker : public Control {
 public:
  enum Component { kYear = 0, kMonth = 1, kDay = 2 };

  DatePicker();
  explicit DatePicker(const Rect& frame);
  ~DatePicker() override;

  // Starts at the clock's now.
  TimePoint date() const { return date_; }
  void setDate(TimePoint date, bool animated = false);

  const std::optional<TimePoint>& minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<TimePoint> date);
  const std::optional<TimePoint>& maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<TimePoint> date);

  // The wheels, for drawing and for a finger (or the test driver).
  const std::shared_ptr<PickerView>& pickerView() const { return picker_; }
  // The year shown in the first row of the year wheel.
  int firstYear() const { return firstYear_; }

  void layoutSubviews() override;
  std::string displayedText() const override { return picker_->displayedText(); }
  const char* className() const override { return "DatePicker"; }
  // "choose date" "yyyy-MM-dd": the year, month and day wheels turned to that day; true when
  // the picker then shows it (a day outside the range comes back clamped and answers false).
  DriverActions driverActions() override;
  // The local day shown: "yyyy-MM-dd".
  std::string driverValue() const override;

 private:
  class Wheels;
  TimePoint clamped(TimePoint date) const;
  // Year rows from the range (or a century around the date), the day rows of the month.
  void reloadWheels(bool animated);
  void wheelsChanged();

  std::shared_ptr<PickerView> picker_;
  std::shared_ptr<Wheels> wheels_;
  TimePoint date_;
  std::optional<TimePoint> minimum_, maximum_;
  int firstYear_ = 1900;
  int lastYear_ = 2100;
};

}  // namespace platform::ui
