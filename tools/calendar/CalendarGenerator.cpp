// tavemo-calendar-gen: fills the `date` table of a database with the Chinese calendar of
// every day from 1901-01-01 to 2100-12-31, in China Standard Time (UTC+8).
//
//   tavemo-calendar-gen --db FILE [--from yyyyMMdd --to yyyyMMdd]
//
// Method. The solar terms are the instants at which the Sun's apparent geocentric
// longitude reaches a multiple of 15°: the Earth's heliocentric longitude from VSOP87D
// truncated as in Meeus' Appendix III, plus 180°, the FK5 correction, the IAU 2000
// correction of the precession rate, the IAU 1980 nutation in longitude (63 terms) and
// the annual aberration −20.4898″/R, solved by Newton steps to 0.01 s. New moons come
// from Meeus' chapter 49 (mean lunation with 25 periodic and 14 planetary corrections).
// Both are in TT and become UT through the Espenak–Meeus ΔT polynomials; the civil day
// is then taken in UTC+8.
//
// Error bound. Against a full-precision ephemeris (JPL DE431) over 1900–2101, in TT,
// the solar terms here are off by at most 17 s (mean 3 s) and the new moons by at
// most 17 s (mean 4 s). ΔT adds little up to 2005 (the polynomials fit the observed
// values to about a second) and a few seconds up to 2025 (they run about 5 s high by
// then); after that ΔT is unknown, and the polynomials' extrapolation (109 s in 2057,
// 197 s in 2097) may be off by a minute or more — no method can do better today. So an
// event lands on the wrong day only when it lies within about 20 s of midnight, or,
// after 2025, within the ΔT uncertainty. `--near-midnight 60` lists such events; in
// 1901–2100 they are (seconds from midnight, China Standard Time, as computed here):
//   立夏 1911-05-07 +21   雨水 1923-02-19 −12   冬至 1951-12-23 +4   大寒 1979-01-20 −2
//   new moon 2057-09-28 −2 (the precise ephemeris puts it 4 s after midnight, on the
//   29th, with the same ΔT; with a ΔT nearer today's trend it is after midnight too)
//   new moon 2097-08-07 −20 and 春分 2084-03-19 −53 (both move past midnight with a ΔT
//   some 80–110 s smaller than the polynomials')
// The table keeps what this method computes, 2057 included: those days cannot be
// settled until ΔT of those years is known.
//
// The rows are written in one transaction after the calendar passed its own checks
// (calendar/CalendarChecks.h); any failure leaves the table as it was and exits 1.

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "calendar/CalendarChecks.h"
#include "calendar/ChineseCalendar.h"
#include "calendar/JulianDay.h"

using namespace tavemo::calendar;

namespace {

constexpr const char* kTool = "tavemo-calendar-gen";

bool parseDayText(const std::string& text, int& dayNumber) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(4, 2)), d = std::stoi(text.substr(6, 2));
  dayNumber = JulianDay::numberOfDate(y, m, d);
  return JulianDay::dayText(dayNumber) == text;  // refuses 20230230 and the like
}

// Seconds from the nearest China Standard Time midnight (negative: before it).
double secondsFromMidnight(double jdUT) {
  double local = jdUT + 0.5 + kChinaStandardTimeHours / 24.0;
  double fraction = local - std::floor(local);
  return (fraction < 0.5 ? fraction : fraction - 1.0) * 86400.0;
}

void printNearMidnight(const ChineseCalendar& calendar, int firstDay, int lastDay, double seconds) {
  auto print = [&](const char* what, int day, double jdUT) {
    double s = secondsFromMidnight(jdUT);
    if (day >= firstDay && day <= lastDay && std::fabs(s) < seconds)
      std::printf("%-9s on %s, %+.0f s from midnight\n", what, JulianDay::dayText(day).c_str(), s);
  };
  for (const auto& t : calendar.solarTerms()) print(("term " + std::to_string(t.id)).c_str(), t.day, t.jdUT);
  for (const auto& n : calendar.newMoons()) print("new moon", n.day, n.jdUT);
}

class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open";
      sqlite3_close(db_);
      db_ = nullptr;
      throw std::runtime_error(path + ": " + message);
    }
  }
  ~Database() {
    if (db_) sqlite3_close(db_);
  }
  void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw std::runtime_error(message);
    }
  }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() { return stmt_; }
  void fail() { throw std::runtime_error(sqlite3_errmsg(db_)); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void writeRows(const std::string& path, const std::vector<CalendarDay>& days) {
  Database db(path);
  db.exec("BEGIN IMMEDIATE;");
  try {
    db.exec("DELETE FROM `date`;");
    Statement insert(db.handle(), "INSERT INTO `date` (`date`, `nongli`, `jieqi`) VALUES (?, ?, ?);");
    for (const auto& day : days) {
      std::string jieqi = std::to_string(day.jieqi);  // every stored value is text
      sqlite3_bind_text(insert.get(), 1, day.date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.get(), 2, day.nongli.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.get(), 3, jieqi.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert.get()) != SQLITE_DONE) insert.fail();
      sqlite3_reset(insert.get());
    }
    // Read back what the table now holds: every day of the range, once.
    Statement count(db.handle(), "SELECT count(*), min(`date`), max(`date`) FROM `date`;");
    if (sqlite3_step(count.get()) != SQLITE_ROW) count.fail();
    auto text = [&](int column) {
      const unsigned char* t = sqlite3_column_text(count.get(), column);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    if (static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0)) != days.size() ||
        text(1) != days.front().date || text(2) != days.back().date)
      throw std::runtime_error("the table does not hold the days written");
    db.exec("COMMIT;");
  } catch (...) {
    sqlite3_exec(db.handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    throw;
  }
}

int usage() {
  std::fprintf(stderr, "usage: %s --db FILE [--from yyyyMMdd --to yyyyMMdd]\n", kTool);
  std::fprintf(stderr, "       %s --near-midnight SECONDS [--from yyyyMMdd --to yyyyMMdd]\n", kTool);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dbPath, fromText = "19010101", toText = "21001231", nearText;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (flag == "--db") dbPath = value;
    else if (flag == "--from") fromText = value;
    else if (flag == "--to") toText = value;
    else if (flag == "--near-midnight") nearText = value;
    else return usage();
  }
  int firstDay = 0, lastDay = 0;
  if (!parseDayText(fromText, firstDay) || !parseDayText(toText, lastDay) || lastDay < firstDay) {
    std::fprintf(stderr, "%s: bad day range %s to %s\n", kTool, fromText.c_str(), toText.c_str());
    return 2;
  }
  if (dbPath.empty() == nearText.empty()) return usage();
  try {
    ChineseCalendar calendar = ChineseCalendar::build(firstDay, lastDay);
    if (!nearText.empty()) {
      printNearMidnight(calendar, firstDay, lastDay, std::stod(nearText));
      return 0;
    }
    auto problems = CalendarChecks::check(calendar.days(), firstDay, lastDay);
    if (!problems.empty()) {
      for (const auto& p : problems) std::fprintf(stderr, "%s: check failed: %s\n", kTool, p.c_str());
      return 1;
    }
    writeRows(dbPath, calendar.days());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kTool, e.what());
    return 1;
  }
  return 0;
}
