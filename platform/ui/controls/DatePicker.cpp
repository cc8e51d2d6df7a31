/*
 * Keeps one time point and shows its local day on three wheels. setDate and the limit setters
 * clamp date_ and call reloadWheels; a turned wheel comes back through the Wheels delegate to
 * wheelsChanged, which builds a new date from the selected rows, clamps it and reloads the wheels
 * so that they agree with date_ again. The year wheel's rows are offsets from firstYear_, so
 * reloadWheels works out the year range before it selects a row.
 */
#include "platform/ui/controls/DatePicker.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace platform::ui {

namespace {
struct Day {
  int year, month, day;  // month 1–12
};

// Half a second before 1970 truncates to 0, which is later than t, so s becomes -1, the last
// second before the epoch.
std::tm localFields(TimePoint t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  // to_time_t truncates towards zero; whole seconds before 1970 need the floor.
  if (std::chrono::system_clock::from_time_t(s) > t) --s;
  std::tm fields{};
  localtime_r(&s, &fields);
  return fields;
}

Day dayOf(TimePoint t) {
  std::tm f = localFields(t);
  // tm counts years from 1900 and months from 0: February 2024 arrives as 124 and 1.
  return {f.tm_year + 1900, f.tm_mon + 1, f.tm_mday};
}

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The clamp keeps the table index within 0 to 11 even for a month out of range.
  return m == 2 && isLeap(y) ? 29 : kDays[std::clamp(m, 1, 12) - 1];
}

// The same time of day as `like`, on another local day.
TimePoint onDay(TimePoint like, Day d) {
  std::tm f = localFields(like);
  std::time_t whole = std::chrono::system_clock::to_time_t(like);
  if (std::chrono::system_clock::from_time_t(whole) > like) --whole;
  // tm holds whole seconds only, so the part below a second is set aside here and added back to
  // the result.
  auto fraction = like - std::chrono::system_clock::from_time_t(whole);
  f.tm_year = d.year - 1900;
  f.tm_mon = d.month - 1;
  f.tm_mday = std::min(d.day, daysInMonth(d.year, d.month));
  // -1 has mktime work out whether summer time applies on the new day; the flag of the old day
  // could shift the time by an hour.
  f.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&f)) + fraction;
}
}  // namespace

// The picker's data source and delegate: three wheels of years, months and days.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
 public:
  explicit Wheels(DatePicker* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }

  int numberOfComponentsInPickerView(PickerView&) override { return owner_ ? 3 : 0; }
  int numberOfRowsInComponent(PickerView&, int component) override {
    if (!owner_) return 0;
    Day d = dayOf(owner_->date_);
    switch (component) {
      // Both end years have a row: 1900 to 2100 gives 201.
      case kYear: return owner_->lastYear_ - owner_->firstYear_ + 1;
      case kMonth: return 12;
      // The day count follows the month of date_, not the month wheel, so date_ has to be updated
      // before the wheels are reloaded.
      default: return daysInMonth(d.year, d.month);
    }
  }
  std::string titleForRow(PickerView&, int row, int component) override {
    if (!owner_) return {};
    switch (component) {
      case kYear: return std::to_string(owner_->firstYear_ + row) + "年";
      case kMonth: return std::to_string(row + 1) + "月";
      default: return std::to_string(row + 1) + "日";
    }
  }
  double widthForComponent(PickerView&, int component) override { return component == kYear ? 120 : 0; }
  // The component and row are ignored because wheelsChanged reads all three wheels anyway.
  void didSelectRow(PickerView&, int, int) override {
    if (owner_) owner_->wheelsChanged();
  }

 private:
  DatePicker* owner_;
};

DatePicker::DatePicker() : DatePicker(Rect{0, 0, 320, PickerView::kDefaultHeight}) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(Clock::currentTime()) {
  picker_ = std::make_shared<PickerView>(bounds());
  picker_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  wheels_ = std::make_shared<Wheels>(this);
  addSubview(picker_);
  // Comes last because it reads date_ and uses both picker_ and wheels_.
  reloadWheels(false);
}

// Another holder of the shared Wheels object could outlast this picker, so its raw back pointer is
// cleared; from then on it reports no components or rows.
DatePicker::~DatePicker() { wheels_->detach(); }

TimePoint DatePicker::clamped(TimePoint date) const {
  // With a minimum after the maximum, the minimum wins.
  if (maximum_ && date > *maximum_) date = *maximum_;
  if (minimum_ && date < *minimum_) date = *minimum_;
  return date;
}

void DatePicker::setDate(TimePoint date, bool animated) {
  date_ = clamped(date);
  reloadWheels(animated);
}

void DatePicker::setMinimumDate(std::optional<TimePoint> date) {
  minimum_ = date;
  // Passing the current date through setDate applies the new limit and rebuilds the year rows,
  // without sending an event.
  setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<TimePoint> date) {
  maximum_ = date;
  setDate(date_);
}

void DatePicker::reloadWheels(bool animated) {
  Day d = dayOf(date_);
  // With no minimum the wheel starts at 1900, or earlier if the date needs it: a date in 1850
  // makes 1850 the first row.
  firstYear_ = minimum_ ? dayOf(*minimum_).year : std::min(1900, d.year);
  // The outer max with firstYear_ leaves at least one year row even when the maximum lies in an
  // earlier year.
  lastYear_ = maximum_ ? std::max(firstYear_, dayOf(*maximum_).year) : std::max(2100, d.year);
  // The first call attaches the source and delegate, later ones only reload. Either way this comes
  // before the selection, since the rows depend on the new year range and month length.
  if (picker_->dataSource() != wheels_) {
    picker_->setDataSource(wheels_);
    picker_->setDelegate(wheels_);
  } else {
    picker_->reloadAllComponents();
  }
  picker_->selectRow(d.year - firstYear_, kYear, animated);
  picker_->selectRow(d.month - 1, kMonth, animated);
  picker_->selectRow(d.day - 1, kDay, animated);
}

void DatePicker::wheelsChanged() {
  // Holds the picker until the end, as a value-changed action may drop its last owner.
  auto self = weak_from_this().lock();
  Day chosen{firstYear_ + picker_->selectedRowInComponent(kYear), picker_->selectedRowInComponent(kMonth) + 1,
             picker_->selectedRowInComponent(kDay) + 1};
  TimePoint before = date_;
  // Turning 31 January to February leaves the 31st selected; onDay lowers it to the 28th or 29th,
  // and the reload then shortens the day wheel to match.
  date_ = clamped(onDay(date_, chosen));
  reloadWheels(true);
  // The comparison follows the clamping, so a choice that is pushed back to the date already held
  // sends nothing.
  if (date_ != before) sendActionsForControlEvents(ControlEventValueChanged);
}

void DatePicker::layoutSubviews() { picker_->setFrame(bounds()); }

std::string DatePicker::driverValue() const {
  Day d = dayOf(date_);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

DriverActions DatePicker::driverActions() {
  DriverActions actions = Control::driverActions();
  // shared_from_this needs the picker to be owned by a shared_ptr already. The action keeps only a
  // weak reference and answers false once the picker has gone.
  std::weak_ptr<DatePicker> weak = std::static_pointer_cast<DatePicker>(shared_from_this());
  actions.push_back({"choose date", [weak](DriverInput& input, const std::string& value) {
                       auto self = weak.lock();
                       Day want{};
                       char a = 0, b = 0;
                       if (!self || std::sscanf(value.c_str(), "%d%c%d%c%d", &want.year, &a, &want.month, &b,
                                                &want.day) != 5 || a != '-' || b != '-')
                         return false;
                       if (want.month < 1 || want.month > 12 || want.day < 1 || want.day > daysInMonth(want.year, want.month))
                         return false;
                       auto wheels = self->picker_->driverActions();
                       // Passes a turn to the inner picker's own action as "component,row";
                       // February is "1,1".
                       auto turn = [&](int component, int row) {
                         for (auto& action : wheels)
                           if (action.name == "choose row")
                             return action.perform(input, std::to_string(component) + "," + std::to_string(row));
                         return false;
                       };
                       // The day comes last because its row count depends on the year and month:
                       // going from February to 31 March, row 30 exists only after the month has
                       // turned.
                       if (!turn(kYear, want.year - self->firstYear_) || !turn(kMonth, want.month - 1) ||
                           !turn(kDay, want.day - 1))
                         return false;
                       Day got = dayOf(self->date_);
                       return got.year == want.year && got.month == want.month && got.day == want.day;
                     }});
  return actions;
}

}  // namespace platform::ui
