/*
 * Converts between Gregorian dates, whole day numbers and fractional Julian dates using integer
 * arithmetic for the calendar part. Julian dates change at noon, so the methods that take one add
 * half a day, plus the zone offset, before splitting off the civil day.
 */
#include "calendar/JulianDay.h"

#include <cmath>
#include <cstdio>

namespace tavemo::calendar {

int JulianDay::numberOfDate(int year, int month, int day) {
  // Counts from March so the leap day ends the year; valid for all years after -4800.
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  // Integer division gives the days before month m, counted from March. For 2000-01-01, a = 1, y =
  // 6799 and m = 10, and the sum is 2451545.
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

CivilDate JulianDay::dateOfNumber(int dayNumber) {
  int a = dayNumber + 32044;
  // Undoes numberOfDate: b counts centuries, d years within the century, e days since 1 March and
  // m months since March. Each product must be formed before its division by 4, as the truncation
  // places the leap days.
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  CivilDate date;
  date.day = e - (153 * m + 2) / 5 + 1;
  date.month = m + 3 - 12 * (m / 10);
  date.year = 100 * b + d - 4800 + m / 10;
  return date;
}

std::string JulianDay::dayText(int dayNumber) {
  CivilDate d = dateOfNumber(dayNumber);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

int JulianDay::civilDayOf(double julianDateUT, double offsetHours) {
  return static_cast<int>(std::floor(julianDateUT + 0.5 + offsetHours / 24.0));
}

std::string JulianDay::timeText(double julianDateUT, double offsetHours) {
  // Rounding to whole seconds before splitting lets 23:59:59.6 carry into the next date instead of
  // printing second 60.
  long long seconds = std::llround((julianDateUT + 0.5 + offsetHours / 24.0) * 86400.0);
  long long dayNumber = seconds / 86400;
  long long inDay = seconds - dayNumber * 86400;
  CivilDate d = dateOfNumber(static_cast<int>(dayNumber));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", d.year, d.month, d.day, inDay / 3600,
                inDay / 60 % 60, inDay % 60);
  return text;
}

double JulianDay::decimalYear(double julianDate) {
  // 2451544.5 is 2000-01-01 00:00; the mean Gregorian year is 365.2425 days.
  return 2000.0 + (julianDate - 2451544.5) / 365.2425;
}

}  // namespace tavemo::calendar
