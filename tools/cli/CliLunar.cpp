// tavemo-cli lunar yyyyMMdd [--db FILE]: the lunar-day record of a day, as JSON.
// tavemo-cli lunar --year YYYY: the year's new moons and solar terms (China Standard Time).

#include <cstdio>
#include <filesystem>
#include <string>

#include "board/Date.h"
#include "calendar/ChineseCalendar.h"
#include "calendar/JulianDay.h"
#include "common/Json.h"
#include "platform/foundation/AppFolders.h"
#include "store/dao.h"
#include "tools/cli/CliCommand.h"

namespace tavemo::cli {
namespace {

namespace fs = std::filesystem;
using calendar::JulianDay;

// Prints lunar calendar data as JSON on standard output, either one day's stored record or a whole
// year's events. The registered command picks the path from its arguments: a day is looked up in a
// database file through the store, while a year is computed afresh and opens no database. Errors
// go to standard error, with exit code 2 for bad arguments and 1 for a missing database or row.
constexpr const char* kUsage = "lunar yyyyMMdd [--db FILE] | lunar --year YYYY";
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2100;

int usage() {
  std::fprintf(stderr, "usage: tavemo-cli lunar yyyyMMdd [--db FILE]\n       tavemo-cli lunar --year YYYY\n");
  return 2;
}

int lunarDay(const std::string& day, const Args& args) {
  if (!parseDay(day)) {
    std::fprintf(stderr, "tavemo-cli: not a day (yyyyMMdd): %s\n", day.c_str());
    return 2;
  }
  // An explicit --db wins even when its value is empty; the emptiness test below then rejects it
  // instead of falling back to the bundled file.
  fs::path file = hasFlag(args, "--db") ? fs::path(flagValue(args, "--db"))
                                        : platform::AppFolders::current().resources / "tavemo.db";
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) {
    std::fprintf(stderr, "tavemo-cli: no such database: %s\n", file.c_str());
    return 1;
  }
  dao store(file.string());
  auto record = Date::lunarDayFromStore(store, day);
  if (!record) {
    std::fprintf(stderr, "tavemo-cli: %s has no calendar row in %s\n", day.c_str(), file.c_str());
    return 1;
  }
  Json out = Json::object();
  // Copies just these four keys, so anything else in the record stays out of the output.
  for (const char* key : {"nongli", "jieqiID", "jieqi", "date"}) out[key] = (*record)[key];
  std::printf("%s\n", out.dump(2, ' ', false).c_str());
  return 0;
}

int lunarYear(const std::string& yearText) {
  auto year = parseInteger(yearText);
  // The range test comes before the narrowing to int, so the cast below cannot lose digits.
  if (!year || *year < kFirstYear || *year > kLastYear) {
    std::fprintf(stderr, "tavemo-cli: the year must be %d to %d\n", kFirstYear, kLastYear);
    return 2;
  }
  int y = static_cast<int>(*year);
  int first = JulianDay::numberOfDate(y, 1, 1);
  int last = JulianDay::numberOfDate(y, 12, 31);
  auto cal = calendar::ChineseCalendar::build(first, last);
  Json newMoons = Json::array();
  for (const auto& moon : cal.newMoons()) {
    // Compares civil day numbers, both ends included, so events on 1 January and 31 December are
    // kept.
    if (moon.day < first || moon.day > last) continue;
    Json entry = {{"day", JulianDay::dayText(moon.day)},
                  {"time", JulianDay::timeText(moon.jdUT, calendar::kChinaStandardTimeHours)}};
    // A new moon gets a "month" key only when a calendar month starts on its day; otherwise the
    // key is absent.
    for (const auto& month : cal.months())
      if (month.firstDay == moon.day) entry["month"] = calendar::ChineseCalendar::monthName(month.number, month.leap);
    newMoons.push_back(entry);
  }
  Json terms = Json::array();
  for (const auto& term : cal.solarTerms()) {
    if (term.day < first || term.day > last) continue;
    terms.push_back({{"jieqiID", std::to_string(term.id)},
                     {"jieqi", Date::getJieqiNameByJieqiID(term.id)},
                     {"day", JulianDay::dayText(term.day)},
                     {"time", JulianDay::timeText(term.jdUT, calendar::kChinaStandardTimeHours)}});
  }
  Json out = {{"year", y}, {"newMoons", newMoons}, {"solarTerms", terms}};
  std::printf("%s\n", out.dump(2, ' ', false).c_str());
  return 0;
}

int lunar(const Args& args) {
  if (args.empty()) return usage();
  // Must precede the count check below, which would refuse the two arguments of "--year 2024".
  if (args[0] == "--year") return args.size() == 2 ? lunarYear(args[1]) : usage();
  // The day has to come first: "20240210 --db FILE" passes, "--db FILE 20240210" gets the usage
  // text.
  if (args.size() != 1 && !(args.size() == 3 && args[1] == "--db")) return usage();
  return lunarDay(args[0], args);
}

CommandRegistrar lunarCommand("lunar", kUsage, lunar);

}  // namespace
}  // namespace tavemo::cli
