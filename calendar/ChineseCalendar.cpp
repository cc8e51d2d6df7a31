/*
 * Builds a lunisolar calendar table from computed solar terms and new moons. build gathers the
 * events around the requested days, makes a month of each pair of neighbouring new moons, then
 * runs numberMonths and fillDays in that order, because fillDays needs months that carry numbers
 * and cover the span. The steps share the object's term and month vectors, and fillDays relies on
 * their ascending order. Events that fit no numbering rule end in std::runtime_error.
 */
#include "calendar/ChineseCalendar.h"

#include <set>
#include <stdexcept>

#include "calendar/JulianDay.h"

namespace tavemo::calendar {

namespace {

constexpr const char* kMonthNames[] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                       "七月", "八月", "九月", "十月", "冬月", "腊月"};

constexpr const char* kDayNames[] = {
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};

constexpr int kWinterSolstice = 22;

}  // namespace

std::string ChineseCalendar::monthName(int number, bool leap) {
  if (number < 1 || number > 12) return {};
  return std::string(leap ? "闰" : "") + kMonthNames[number - 1];
}

std::string ChineseCalendar::dayName(int dayOfMonth) {
  if (dayOfMonth < 1 || dayOfMonth > 30) return {};
  return kDayNames[dayOfMonth - 1];
}

ChineseCalendar ChineseCalendar::build(int firstDay, int lastDay) {
  ChineseCalendar calendar;
  // From the January of the year before the first day (so its winter solstice and the
  // month holding it are known) to the March two years after the last day (the next
  // solstice and the months up to it decide the last day's leap month).
  int firstYear = JulianDay::dateOfNumber(firstDay).year;
  int lastYear = JulianDay::dateOfNumber(lastDay).year;
  // Subtracting 0.5 moves from a day's noon back to its midnight. For one day in 2023 the span
  // runs from 2022-01-01 to 2025-03-01 and takes in the solstices of 2022, 2023 and 2024.
  double from = JulianDay::numberOfDate(firstYear - 1, 1, 1) - 0.5;
  double to = JulianDay::numberOfDate(lastYear + 2, 3, 1) - 0.5;
  calendar.terms_ = AstronomicalEvents::solarTerms(from, to);
  calendar.newMoons_ = AstronomicalEvents::newMoons(from, to);
  // A month ends where the next new moon begins, so the last new moon opens no month.
  for (std::size_t i = 0; i + 1 < calendar.newMoons_.size(); ++i) {
    LunarMonth month;
    month.firstDay = calendar.newMoons_[i].day;
    month.days = calendar.newMoons_[i + 1].day - month.firstDay;
    calendar.months_.push_back(month);
  }
  calendar.numberMonths();
  calendar.fillDays(firstDay, lastDay);
  return calendar;
}

void ChineseCalendar::numberMonths() {
  // The month holding each winter solstice.
  auto monthHolding = [this](int day) -> int {
    for (std::size_t i = 0; i < months_.size(); ++i)
      if (months_[i].firstDay <= day && day < months_[i].firstDay + months_[i].days) return static_cast<int>(i);
    return -1;
  };
  std::set<int> principalDays;
  for (const auto& t : terms_)
    if (AstronomicalEvents::isPrincipal(t.id)) principalDays.insert(t.day);
  // The first principal day on or after the month's start decides. A month of 29 days from day 100
  // covers 100 to 128, so a term on day 129 belongs to the next month.
  auto holdsPrincipalTerm = [&principalDays](const LunarMonth& month) {
    auto next = principalDays.lower_bound(month.firstDay);
    return next != principalDays.end() && *next < month.firstDay + month.days;
  };
  std::vector<int> elevenths;
  for (const auto& t : terms_) {
    if (t.id != kWinterSolstice) continue;
    int index = monthHolding(t.day);
    if (index >= 0) elevenths.push_back(index);
  }
  if (elevenths.size() < 2) throw std::runtime_error("fewer than two winter solstices in the span");
  for (std::size_t s = 0; s + 1 < elevenths.size(); ++s) {
    int from = elevenths[s];
    int to = elevenths[s + 1];
    int count = to - from;
    if (count != 12 && count != 13)
      throw std::runtime_error("winter solstices " + JulianDay::dayText(months_[from].firstDay) + " and " +
                               JulianDay::dayText(months_[to].firstDay) + " are " + std::to_string(count) +
                               " months apart");
    // Stays -1 when the span has 12 months, so no month is marked leap even if one lacks a
    // principal term.
    int leap = -1;
    if (count == 13) {
      for (int i = from + 1; i < to && leap < 0; ++i)
        if (!holdsPrincipalTerm(months_[i])) leap = i;
      if (leap < 0)
        throw std::runtime_error("13 months from " + JulianDay::dayText(months_[from].firstDay) +
                                 " but every month holds a principal term");
    }
    int number = 11;
    months_[from].number = 11;
    for (int i = from + 1; i < to; ++i) {
      if (i == leap) {
        months_[i].leap = true;
      } else {
        // The modulus turns 12 into 1, so numbers run 11, 12, 1, 2 and so on. A leap month skips
        // this step and repeats the number before it, as in 4, leap 4, 5.
        number = number % 12 + 1;
      }
      months_[i].number = number;
    }
  }
  // Only the months between the first and the last solstice month are numbered.
  int first = elevenths.front();
  // elevenths holds indices into the untrimmed list, so the cut must come after the numbering. The
  // last solstice month is dropped because its own number is still 0.
  int last = elevenths.back();
  months_ = std::vector<LunarMonth>(months_.begin() + first, months_.begin() + last);
}

void ChineseCalendar::fillDays(int firstDay, int lastDay) {
  if (months_.empty() || months_.front().firstDay > firstDay ||
      months_.back().firstDay + months_.back().days <= lastDay)
    throw std::runtime_error("the numbered months do not cover the requested days");
  std::size_t month = 0;
  std::size_t term = 0;
  days_.reserve(static_cast<std::size_t>(lastDay - firstDay + 1));
  // Days ascend, so both cursors only move forward. The coverage check above keeps the month
  // cursor inside the list.
  for (int day = firstDay; day <= lastDay; ++day) {
    while (months_[month].firstDay + months_[month].days <= day) ++month;
    while (term + 1 < terms_.size() && terms_[term + 1].day <= day) ++term;
    if (terms_[term].day > day) throw std::runtime_error("no solar term before " + JulianDay::dayText(day));
    const LunarMonth& m = months_[month];
    CalendarDay row;
    row.dayNumber = day;
    row.date = JulianDay::dayText(day);
    row.nongli = monthName(m.number, m.leap) + dayName(day - m.firstDay + 1);
    row.jieqi = terms_[term].id;
    days_.push_back(std::move(row));
  }
}

}  // namespace tavemo::calendar
