/*
 * Tests a calendar table by reading it in passes that share one list of problems. The first passes
 * compare the dates and the solar terms row by row; readMonths then folds the rows into MonthRun
 * records, and the remaining passes judge only those. The order matters, because the month passes
 * need the complete list that readMonths builds. Months cut off by either end of the range are
 * marked incomplete, so that they are not blamed for days or terms that lie outside it.
 */
#include "calendar/CalendarChecks.h"

#include <optional>

#include "calendar/AstronomicalEvents.h"
#include "calendar/JulianDay.h"

namespace tavemo::calendar {

namespace {

// Id 22 stands at 315 + 15 * 21 = 630, which is 270° after taking away a full turn.
constexpr int kWinterSolstice = 22;

struct LunarDayName {
  int month = 0;
  bool leap = false;
  int day = 0;
};

// Splits "闰四月十五" into its month and day by the names the calendar uses.
std::optional<LunarDayName> parseNongli(const std::string& text) {
  // The month name ends with this character, so the cut goes just behind it: "闰四月十五" becomes "闰四月"
  // and "十五". The size added is in bytes, as find and substr count them.
  std::size_t end = text.rfind("月");
  if (end == std::string::npos) return std::nullopt;
  end += std::string("月").size();
  std::string monthPart = text.substr(0, end);
  std::string dayPart = text.substr(end);
  LunarDayName name;
  for (int n = 1; n <= 12 && name.month == 0; ++n) {
    if (monthPart == ChineseCalendar::monthName(n, false)) name.month = n;
    if (monthPart == ChineseCalendar::monthName(n, true)) name.month = n, name.leap = true;
  }
  for (int d = 1; d <= 30 && name.day == 0; ++d)
    if (dayPart == ChineseCalendar::dayName(d)) name.day = d;
  // Both halves must match a known name exactly; half a date is treated as unreadable.
  if (name.month == 0 || name.day == 0) return std::nullopt;
  return name;
}

// One month as the rows show it.
struct MonthRun {
  std::size_t firstRow = 0;
  int number = 0;
  bool leap = false;
  int days = 0;
  bool complete = false;        // starts with 初一 and ends before the range does
  bool holdsPrincipal = false;  // a principal term begins on one of its days
  bool holdsSolstice = false;
};

// Holds the rows by reference, so the table must outlive the checker.
class Checker {
 public:
  Checker(const std::vector<CalendarDay>& days, std::size_t limit) : days_(days), limit_(limit) {}

  std::vector<std::string> run(int firstDay, int lastDay) {
    checkRange(firstDay, lastDay);
    checkTerms();
    // An unreadable date or a broken day count leaves the month list unfinished, and judging it
    // would only report follow-on errors.
    if (!readMonths()) return problems_;
    checkMonths();
    checkYears();
    checkSolsticeSpans();
    return problems_;
  }

 private:
  // Problems past the limit are dropped, but the checks run on.
  void fail(const std::string& text) {
    if (problems_.size() < limit_) problems_.push_back(text);
  }

  // Both ends belong to the range, so days 5 to 9 need 9 - 5 + 1 = 5 rows. A wrong count is
  // reported and the dates are still compared, which shows where the rows first go wrong.
  void checkRange(int firstDay, int lastDay) {
    std::size_t expected = static_cast<std::size_t>(lastDay - firstDay + 1);
    if (days_.size() != expected)
      fail("the table has " + std::to_string(days_.size()) + " days, the range " + std::to_string(expected));
    for (std::size_t i = 0; i < days_.size(); ++i) {
      std::string want = JulianDay::dayText(firstDay + static_cast<int>(i));
      if (days_[i].date != want) {
        fail("row " + std::to_string(i) + " is " + days_[i].date + ", expected " + want);
        return;  // everything after is shifted
      }
    }
  }

  void checkTerms() {
    int length = 0;
    bool sawChange = false;
    for (std::size_t i = 0; i < days_.size(); ++i) {
      int id = days_[i].jieqi;
      if (id < 1 || id > 24) {
        fail(days_[i].date + " has no solar term id");
        continue;
      }
      if (i > 0 && id != days_[i - 1].jieqi) {
        // The ids run in a ring: 24 % 24 + 1 = 1 follows 24.
        if (id != days_[i - 1].jieqi % 24 + 1)
          fail(days_[i].date + " follows term " + std::to_string(days_[i - 1].jieqi) + " with term " +
               std::to_string(id));
        // The first term may have begun before the table, so its length is judged only after one
        // change has been seen. The last term is never measured, as no change ends it.
        if (sawChange && (length < 14 || length > 16))
          fail("the term ending " + days_[i - 1].date + " lasts " + std::to_string(length) + " days");
        sawChange = true;
        length = 0;
      }
      ++length;
    }
  }

  // Row 0 has no row before it to compare with, so a term starting there goes unnoticed.
  bool termBeginsAt(std::size_t row) const {
    return row > 0 && days_[row].jieqi != days_[row - 1].jieqi;
  }

  bool readMonths() {
    std::optional<LunarDayName> previous;
    for (std::size_t i = 0; i < days_.size(); ++i) {
      auto name = parseNongli(days_[i].nongli);
      if (!name) {
        fail(days_[i].date + " has the unreadable lunar date \"" + days_[i].nongli + "\"");
        return false;
      }
      // A row belongs to the current month only if its day is one higher and the month name, leap
      // mark included, is the same.
      bool continues = previous && name->day == previous->day + 1 && name->month == previous->month &&
                       name->leap == previous->leap;
      if (!continues) {
        // Only the first row may open a run in mid-month; later a new run must start on day 1.
        if (previous && name->day != 1) {
          fail(days_[i].date + " (" + days_[i].nongli + ") breaks the count of days");
          return false;
        }
        MonthRun run;
        run.firstRow = i;
        run.number = name->month;
        run.leap = name->leap;
        run.complete = name->day == 1;
        months_.push_back(run);
      }
      MonthRun& month = months_.back();
      ++month.days;
      if (termBeginsAt(i) && AstronomicalEvents::isPrincipal(days_[i].jieqi)) month.holdsPrincipal = true;
      if (termBeginsAt(i) && days_[i].jieqi == kWinterSolstice) month.holdsSolstice = true;
      previous = name;
    }
    if (!months_.empty()) months_.back().complete = false;  // the range may end inside it
    return true;
  }

  std::string monthText(const MonthRun& m) const {
    return ChineseCalendar::monthName(m.number, m.leap) + " from " + days_[m.firstRow].date;
  }

  // The length, leap and solstice rules apply to complete months only, while the order of names is
  // tested for incomplete ones too. After month 4 may come leap month 4 or month 5; after leap
  // month 4 only month 5; after month 12, month 1.
  void checkMonths() {
    for (std::size_t i = 0; i < months_.size(); ++i) {
      const MonthRun& m = months_[i];
      if (m.complete && m.days != 29 && m.days != 30)
        fail(monthText(m) + " has " + std::to_string(m.days) + " days");
      if (m.complete && m.leap && m.holdsPrincipal) fail("leap month " + monthText(m) + " holds a principal term");
      if (m.complete && m.number == 11 && !m.leap && !m.holdsSolstice)
        fail(monthText(m) + " does not hold the winter solstice");
      if (i == 0) continue;
      const MonthRun& p = months_[i - 1];
      bool next = !m.leap && m.number == p.number % 12 + 1;
      bool leapOfPrevious = m.leap && !p.leap && m.number == p.number;
      if (!next && !leapOfPrevious) fail(monthText(m) + " cannot follow " + monthText(p));
    }
  }

  // From one 正月 to the next: 12 months, or 13 with exactly one leap month.
  void checkYears() {
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < months_.size(); ++i) {
      if (months_[i].number != 1 || months_[i].leap) continue;
      if (start) {
        std::size_t count = i - *start;
        int leaps = 0;
        for (std::size_t j = *start; j < i; ++j) leaps += months_[j].leap ? 1 : 0;
        if (!((count == 12 && leaps == 0) || (count == 13 && leaps == 1)))
          fail("the lunar year from " + days_[months_[*start].firstRow].date + " has " + std::to_string(count) +
               " months and " + std::to_string(leaps) + " leap months");
      }
      start = i;
    }
  }

  // From one month 11 to the next: 12 months without a leap, or 13 whose leap month is
  // the first of them without a principal term.
  void checkSolsticeSpans() {
    std::optional<std::size_t> start;
    for (std::size_t i = 0; i < months_.size(); ++i) {
      if (months_[i].number != 11 || months_[i].leap) continue;
      if (start) {
        std::size_t count = i - *start;
        std::optional<std::size_t> leap, firstWithout;
        int leaps = 0;
        // Starts behind month 11 itself. The months looked at have neighbours on both sides, so
        // none is cut off by the range and their principal-term flags can be relied on.
        for (std::size_t j = *start + 1; j < i; ++j) {
          if (months_[j].leap) {
            ++leaps;
            leap = j;
          }
          if (!months_[j].holdsPrincipal && !firstWithout) firstWithout = j;
        }
        std::string from = days_[months_[*start].firstRow].date;
        // With 12 months, one without a principal term is accepted as long as none is leap. With
        // 13, the single leap month must have the same index as the first month without a
        // principal term.
        if (count == 12 && leaps != 0) fail("the 12 months from " + from + " have a leap month");
        else if (count == 13 && (leaps != 1 || leap != firstWithout))
          fail("the 13 months from " + from + " do not make their first month without a principal term leap");
        else if (count != 12 && count != 13)
          fail("the months 11 from " + from + " are " + std::to_string(count) + " months apart");
      }
      start = i;
    }
  }

  const std::vector<CalendarDay>& days_;
  std::size_t limit_;
  std::vector<std::string> problems_;
  std::vector<MonthRun> months_;
};

}  // namespace

std::vector<std::string> CalendarChecks::check(const std::vector<CalendarDay>& days, int firstDay, int lastDay,
                                               std::size_t limit) {
  return Checker(days, limit).run(firstDay, lastDay);
}

}  // namespace tavemo::calendar
