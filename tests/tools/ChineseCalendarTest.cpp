// The computed calendar against facts from published calendars, and its own checks
// against broken tables.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "calendar/CalendarChecks.h"
#include "calendar/ChineseCalendar.h"
#include "calendar/JulianDay.h"

using namespace tavemo::calendar;

namespace {

class ChineseCalendarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    first = JulianDay::numberOfDate(1901, 1, 1);
    last = JulianDay::numberOfDate(2100, 12, 31);
    calendar = new ChineseCalendar(ChineseCalendar::build(first, last));
  }
  static void TearDownTestSuite() { delete calendar; }

  static const CalendarDay& day(int y, int m, int d) {
    return calendar->days().at(static_cast<std::size_t>(JulianDay::numberOfDate(y, m, d) - first));
  }
  static std::string nongli(int y, int m, int d) { return day(y, m, d).nongli; }

  static inline int first = 0;
  static inline int last = 0;
  static inline ChineseCalendar* calendar = nullptr;
};

struct Fact {
  int y, m, d;
  const char* nongli;
};

}  // namespace

TEST_F(ChineseCalendarTest, NewYearsDaysAndFestivalsMatchPublishedCalendars) {
  constexpr Fact kFacts[] = {
      // Chinese New Year
      {2000, 2, 5, "正月初一"}, {2008, 2, 7, "正月初一"}, {2013, 2, 10, "正月初一"}, {2017, 1, 28, "正月初一"},
      {2020, 1, 25, "正月初一"}, {2022, 2, 1, "正月初一"}, {2023, 1, 22, "正月初一"}, {2024, 2, 10, "正月初一"},
      {2025, 1, 29, "正月初一"}, {2026, 2, 17, "正月初一"},
      // New Year's Eve on the 29th, 2025 to 2029, and on the 30th in 2024
      {2024, 2, 9, "腊月三十"}, {2025, 1, 28, "腊月廿九"}, {2026, 2, 16, "腊月廿九"}, {2027, 2, 5, "腊月廿九"},
      {2028, 1, 25, "腊月廿九"}, {2029, 2, 12, "腊月廿九"},
      // Mid-autumn and the Dragon Boat festival
      {2020, 10, 1, "八月十五"}, {2023, 9, 29, "八月十五"}, {2024, 9, 17, "八月十五"}, {2025, 10, 6, "八月十五"},
      {2025, 5, 31, "五月初五"},
      // The first and the last day of the table
      {1901, 1, 1, "冬月十一"}, {1901, 2, 19, "正月初一"},
  };
  for (const auto& f : kFacts) EXPECT_EQ(nongli(f.y, f.m, f.d), f.nongli) << f.y << "-" << f.m << "-" << f.d;
}

TEST_F(ChineseCalendarTest, LeapMonthsMatchPublishedCalendars) {
  // The leap month of each lunar year that starts in the given Gregorian year; "" for none.
  const std::map<int, std::string> kLeap = {
      {2001, "闰四月"}, {2004, "闰二月"}, {2006, "闰七月"}, {2009, "闰五月"}, {2012, "闰四月"},
      {2014, "闰九月"}, {2017, "闰六月"}, {2020, "闰四月"}, {2023, "闰二月"}, {2024, ""},
      {2025, "闰六月"}, {2026, ""},       {2028, "闰五月"}, {2031, "闰三月"},
      // 2033: two months lack a principal term; the first after month 11 is leap.
      {2033, "闰冬月"},
  };
  std::map<int, std::string> found;
  for (const auto& month : calendar->months()) {
    int year = JulianDay::dateOfNumber(month.firstDay).year;
    // A lunar year's months start between its New Year (late January at the earliest)
    // and the next; a leap month never opens a lunar year, so its Gregorian year is the one.
    if (month.leap) found[year] = ChineseCalendar::monthName(month.number, true);
  }
  for (const auto& [year, name] : kLeap) {
    auto it = found.find(year);
    EXPECT_EQ(it == found.end() ? "" : it->second, name) << year;
  }
  // 2020's leap month runs 2020-05-23 to 2020-06-20 with the names of its days.
  EXPECT_EQ(nongli(2020, 5, 22), "四月三十");
  EXPECT_EQ(nongli(2020, 5, 23), "闰四月初一");
  EXPECT_EQ(nongli(2020, 6, 6), "闰四月十五");
  EXPECT_EQ(nongli(2020, 6, 21), "五月初一");
}

TEST_F(ChineseCalendarTest, SolarTermIdsStartOnTheirPublishedDays) {
  struct TermFact {
    int y, m, d, id;
  };
  // The day a term begins carries its id; the day before still carries the previous one.
  constexpr TermFact kTerms[] = {
      {2013, 2, 4, 1},    // 立春 at 00:13
      {2021, 12, 21, 22}, // 冬至 at 23:59
      {2024, 2, 4, 1},  {2025, 2, 3, 1},  {2025, 4, 4, 5},   {2025, 6, 21, 10},
      {2025, 9, 23, 16}, {2025, 12, 21, 22}, {2026, 2, 4, 1},
  };
  for (const auto& t : kTerms) {
    int n = JulianDay::numberOfDate(t.y, t.m, t.d);
    EXPECT_EQ(day(t.y, t.m, t.d).jieqi, t.id) << t.y << "-" << t.m << "-" << t.d;
    CivilDate before = JulianDay::dateOfNumber(n - 1);
    EXPECT_EQ(day(before.year, before.month, before.day).jieqi, t.id == 1 ? 24 : t.id - 1) << t.y << "-" << t.m;
  }
}

TEST_F(ChineseCalendarTest, CenturyExtremesMatchThePublishedCounts) {
  // 2001–2100: the latest Mid-autumn is 6 October (2006, 2025, 2063, 2082), the earliest
  // 7 September, once.
  std::vector<int> latest;
  int earliest = 0;
  for (int y = 2001; y <= 2100; ++y) {
    for (int m = 9; m <= 10; ++m)
      for (int d = 1; d <= 31; ++d) {
        if (m == 9 && d == 31) continue;
        if (nongli(y, m, d) != "八月十五") continue;
        if (m == 10 && d == 6) latest.push_back(y);
        if (m == 10 && d > 6) ADD_FAILURE() << "Mid-autumn on " << y << "-10-" << d;
        if (m == 9 && d < 7) ADD_FAILURE() << "Mid-autumn on " << y << "-09-" << d;
        if (m == 9 && d == 7) ++earliest;
      }
  }
  EXPECT_EQ(latest, (std::vector<int>{2006, 2025, 2063, 2082}));
  EXPECT_EQ(earliest, 1);
  // Last months of the lunar years whose New Year's Eve falls in 2025 to 2050: 12 of 29
  // days and 14 of 30.
  int small = 0, big = 0;
  for (int y = 2025; y <= 2050; ++y)
    for (const auto& month : calendar->months()) {
      CivilDate end = JulianDay::dateOfNumber(month.firstDay + month.days - 1);
      if (month.number == 12 && !month.leap && end.year == y) (month.days == 29 ? small : big)++;
    }
  EXPECT_EQ(small, 12);
  EXPECT_EQ(big, 14);
}

TEST_F(ChineseCalendarTest, TheWholeRangePassesItsOwnChecks) {
  EXPECT_EQ(calendar->days().size(), 73049u);
  EXPECT_EQ(calendar->days().front().date, "19010101");
  EXPECT_EQ(calendar->days().back().date, "21001231");
  auto problems = CalendarChecks::check(calendar->days(), first, last);
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const auto& m : calendar->months()) {
    EXPECT_TRUE(m.days == 29 || m.days == 30) << JulianDay::dayText(m.firstDay);
    EXPECT_GE(m.number, 1);
    EXPECT_LE(m.number, 12);
  }
}

TEST_F(ChineseCalendarTest, ChecksFindBrokenTables) {
  auto rowOf = [](int y, int m, int d) {
    return static_cast<std::size_t>(JulianDay::numberOfDate(y, m, d) - first);
  };
  // Renames every day of the month starting at (y, m, d) to another month name.
  auto renameMonth = [&](std::vector<CalendarDay>& days, std::size_t row, const std::string& from,
                         const std::string& to) {
    for (; row < days.size() && days[row].nongli.starts_with(from) &&
           days[row].nongli.size() == from.size() + 6;
         ++row)
      days[row].nongli = to + days[row].nongli.substr(from.size());
  };
  struct Breakage {
    const char* what;
    std::function<void(std::vector<CalendarDay>&)> apply;
    const char* expected;  // a word of the problem reported
  };
  const Breakage kBreakages[] = {
      {"a missing day", [&](auto& days) { days.erase(days.begin() + rowOf(1950, 6, 1)); }, "expected"},
      {"a day without a term", [&](auto& days) { days[rowOf(1960, 3, 1)].jieqi = 0; }, "no solar term"},
      {"terms out of order", [&](auto& days) { days[rowOf(2025, 2, 3)].jieqi = 3; }, "follows term"},
      {"an unreadable date", [&](auto& days) { days[rowOf(1999, 9, 9)].nongli = "九月"; }, "unreadable"},
      {"a skipped day name", [&](auto& days) { days[rowOf(2025, 1, 30)].nongli = "正月初三"; }, "count of days"},
      {"a leap month named as a plain one",
       [&](auto& days) { renameMonth(days, rowOf(2020, 5, 23), "闰四月", "四月"); }, "cannot follow"},
      {"the leap label on the wrong month",
       [&](auto& days) {
         renameMonth(days, rowOf(2020, 5, 23), "闰四月", "五月");
         renameMonth(days, rowOf(2020, 6, 21), "五月", "闰五月");
       },
       "principal term"},
      {"a month of 28 days", [&](auto& days) { days[rowOf(2025, 1, 28)].nongli = "正月初一"; }, "has 28 days"},
  };
  for (const auto& b : kBreakages) {
    std::vector<CalendarDay> days = calendar->days();
    b.apply(days);
    auto problems = CalendarChecks::check(days, first, last);
    ASSERT_FALSE(problems.empty()) << b.what;
    bool named = false;
    for (const auto& p : problems) named = named || p.find(b.expected) != std::string::npos;
    EXPECT_TRUE(named) << b.what << ": " << problems.front();
  }
}

TEST(ChineseCalendarNames, MonthAndDayNamesFollowTheTable) {
  EXPECT_EQ(ChineseCalendar::monthName(1, false), "正月");
  EXPECT_EQ(ChineseCalendar::monthName(11, false), "冬月");
  EXPECT_EQ(ChineseCalendar::monthName(12, false), "腊月");
  EXPECT_EQ(ChineseCalendar::monthName(4, true), "闰四月");
  EXPECT_EQ(ChineseCalendar::monthName(13, false), "");
  const std::map<int, std::string> kDays = {{1, "初一"}, {10, "初十"}, {11, "十一"}, {19, "十九"},
                                            {20, "二十"}, {21, "廿一"}, {29, "廿九"}, {30, "三十"}};
  for (const auto& [n, name] : kDays) EXPECT_EQ(ChineseCalendar::dayName(n), name) << n;
  EXPECT_EQ(ChineseCalendar::dayName(31), "");
}
