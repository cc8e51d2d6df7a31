// The calendar: a lookup answered from the shared cache against one that reads the store,
// and the generator's work for the whole 200-year table (in process, and the program
// writing a fresh database).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "board/Date.h"
#include "calendar/CalendarChecks.h"
#include "calendar/ChineseCalendar.h"
#include "calendar/JulianDay.h"
#include "platform/foundation/AppFolders.h"

namespace fs = std::filesystem;
using namespace tavemo;

namespace {

fs::path freshFolder(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("tavemo-bench-") + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void useFreshAppFolder(const char* name) {
  auto folders = platform::AppFolders::at(freshFolder(name));
  folders.create();
  platform::AppFolders::setCurrent(folders);
}

// The day must parse as yyyymmdd, since the parsed value is dereferenced directly.
TimePoint noonOf(const char* day) { return *parseDay(day) + std::chrono::hours(12); }

void BM_LunarLookupCached(benchmark::State& state) {
  useFreshAppFolder("lunar-cached");
  Date::releaseSharedDictionary();
  TimePoint today = noonOf("20260217");
  // The shared dictionary was just emptied; this lookup fills it, so that the timed ones are
  // answered from it.
  Date::getLunarDateByCalendarDate(today);
  for (auto _ : state) benchmark::DoNotOptimize(Date::getLunarDateByCalendarDate(today));
}

void BM_LunarLookupFromStore(benchmark::State& state) {
  useFreshAppFolder("lunar-store");
  TimePoint today = noonOf("20260217");
  for (auto _ : state) {
    // Emptied in every iteration, or only the first lookup would reach the store. The release is
    // timed along with the lookup.
    Date::releaseSharedDictionary();
    benchmark::DoNotOptimize(Date::getLunarDateByCalendarDate(today));
  }
}

void BM_CalendarBuildAndCheck(benchmark::State& state) {
  using calendar::JulianDay;
  // Both ends are included: 200 × 365 days and 49 leap days, as 2100 is not a leap year, make
  // 73,049 days.
  int first = JulianDay::numberOfDate(1901, 1, 1), last = JulianDay::numberOfDate(2100, 12, 31);
  for (auto _ : state) {
    auto cal = calendar::ChineseCalendar::build(first, last);
    auto problems = calendar::CalendarChecks::check(cal.days(), first, last);
    if (!problems.empty()) state.SkipWithError(problems.front().c_str());
    benchmark::DoNotOptimize(cal.days().data());
  }
}

void BM_GeneratorProgram(benchmark::State& state) {
  fs::path dir = freshFolder("calendar-gen");
  std::ifstream in(TAVEMO_SCHEMA_SQL);
  std::stringstream schema;
  schema << in.rdbuf();
  fs::path db = dir / "calendar.db";
  for (auto _ : state) {
    // Deleting the old file and laying out the empty tables is setup, not the generator's work, so
    // the timer stands still until the schema is in and the handle closed.
    state.PauseTiming();
    fs::remove(db);
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    sqlite3_exec(handle, schema.str().c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    state.ResumeTiming();
    // Goes through the shell, so the measured time includes starting the shell and the program.
    std::string command = std::string(TAVEMO_CALENDAR_GEN) + " --db " + db.string();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the generator failed");
  }
}

}  // namespace

BENCHMARK(BM_LunarLookupCached);
BENCHMARK(BM_LunarLookupFromStore);
BENCHMARK(BM_CalendarBuildAndCheck)->Unit(benchmark::kMillisecond);
// The work happens in a child process, whose CPU time does not show in this one's, so wall time is
// measured, over exactly five runs.
BENCHMARK(BM_GeneratorProgram)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_MAIN();
