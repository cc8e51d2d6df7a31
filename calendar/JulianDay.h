#pragma once
// Day numbers of the proleptic Gregorian calendar and the astronomers' Julian dates.

#include <string>

namespace tavemo::calendar {

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

class JulianDay {
 public:
  // Julian day number of a Gregorian date (the day that begins at noon of that date).
  static int numberOfDate(int year, int month, int day);
  static CivilDate dateOfNumber(int dayNumber);
  // "yyyyMMdd" of a day number.
  static std::string dayText(int dayNumber);
  // The day number of the civil day holding a Julian date, in a zone `offsetHours` east of UTC.
  static int civilDayOf(double julianDateUT, double offsetHours);
  // "yyyy-MM-dd HH:mm:ss" of a Julian date in a zone `offsetHours` east of UTC, to the second.
  static std::string timeText(double julianDateUT, double offsetHours);
  // Decimal year of a Julian date, for models given per year.
  static double decimalYear(double julianDate);
};

}  // namespace tavemo::calendar
