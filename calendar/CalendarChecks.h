#pragma once
// Checks a calendar table against the calendar's own rules, reading nothing but the rows:
// every day of the range is there once and in order, every day has a solar term and the
// terms follow each other in order, the day names count up through months of 29 or 30
// days, the months follow each other by name, every lunar year has 12 or 13 months with
// exactly one leap month when it has 13, month 11 holds the winter solstice, and a leap
// month is the first month without a principal term in a 13-month span between two
// months 11.

#include <string>
#include <vector>

#include "calendar/ChineseCalendar.h"

namespace tavemo::calendar {

class CalendarChecks {
 public:
  // One sentence per problem found (at most `limit`); empty when every check holds.
  static std::vector<std::string> check(const std::vector<CalendarDay>& days, int firstDay, int lastDay,
                                        std::size_t limit = 20);
};

}  // namespace tavemo::calendar
