#pragma once
// The Chinese lunisolar calendar in China Standard Time, by the official rules:
// a month begins on the day of a new moon; the month holding the winter solstice (冬至)
// is month 11; when 13 months run from one month 11 to the next, the first of them
// without a principal term (中气) is the leap month and takes the number of the month
// before it.

#include <string>
#include <vector>

#include "calendar/AstronomicalEvents.h"

namespace tavemo::calendar {

struct LunarMonth {
  int firstDay = 0;  // Julian day number
  int days = 0;      // 29 or 30
  int number = 0;    // 1 … 12
  bool leap = false;
};

// One row of the calendar table.
struct CalendarDay {
  int dayNumber = 0;
  std::string date;    // "yyyyMMdd"
  std::string nongli;  // month name and day name, e.g. "闰四月十五"
  int jieqi = 0;       // the latest solar term begun on or before the day
};

class ChineseCalendar {
 public:
  // The calendar of every day from firstDay to lastDay (Julian day numbers, inclusive),
  // with the events and months around them. Throws std::runtime_error when the
  // astronomy gives something the rules cannot number (it never should).
  static ChineseCalendar build(int firstDay, int lastDay);

  static std::string monthName(int number, bool leap);
  static std::string dayName(int dayOfMonth);

  const std::vector<CalendarDay>& days() const { return days_; }
  const std::vector<LunarMonth>& months() const { return months_; }
  const std::vector<SolarTermEvent>& solarTerms() const { return terms_; }
  const std::vector<NewMoonEvent>& newMoons() const { return newMoons_; }

 private:
  void numberMonths();
  void fillDays(int firstDay, int lastDay);

  std::vector<SolarTermEvent> terms_;
  std::vector<NewMoonEvent> newMoons_;
  std::vector<LunarMonth> months_;
  std::vector<CalendarDay> days_;
};

}  // namespace tavemo::calendar
