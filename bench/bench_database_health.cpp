// The database check at launch on a phone-sized account (200 members, 2,000 exams): the whole
// of dao::prepareDatabase on a sound file, SQLite's quick check alone, and the repair of the
// same file with one members page damaged.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Environment.h"
#include "store/dao.h"
#include "tests/support/DamagedDatabase.h"

namespace fs = std::filesystem;
using tavemo::dao;

namespace {

const fs::path kHome = fs::temp_directory_path() / "tavemo-bench-database-health";

// Worked out on each call, because soundDatabase() sets the current folders; a path taken before
// that would lie in another folder. The benchmarks pass soundDatabase() to putInPlace, and an
// argument is evaluated before the call, so the order holds.
fs::path appDatabase() { return platform::AppFolders::current().documents / "tavemo.db"; }

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putInPlace(const std::string& bytes) {
  // The whole folder is emptied, not just the database, so that no journal or other side file of
  // the previous content is applied to the new bytes.
  for (const auto& entry : fs::directory_iterator(appDatabase().parent_path())) fs::remove(entry.path());
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next step opens it.
  std::ofstream(appDatabase(), std::ios::binary) << bytes;
}

// An answer sheet as the constitution test writes it: 66 questions, one choice each.
std::string answers() {
  std::string detail;
  // Choices run 2, 3, 4, 5, 1 and round again: the text starts "1:2,2:3" and ends "66:2", with no
  // comma after the last.
  for (int q = 1; q <= 66; ++q) detail += std::to_string(q) + ":" + std::to_string(q % 5 + 1) + (q < 66 ? "," : "");
  return detail;
}

// The installation, made once per run: the shipped database migrated, a signed-in user, 200
// members and 2,000 exams; closed, as at the end of a run. The bytes of the sound file.
const std::string& soundDatabase() {
  static const std::string bytes = [] {
    fs::remove_all(kHome);
    platform::AppFolders::setCurrent(platform::AppFolders::at(kHome));
    platform::AppFolders::current().create();
    {
      // The inner block closes this connection before the file is read below.
      dao db;
      db.DBVersionUpdateTo("2");
      db.insertInto("user", {{"uid", "7"}, {"name", "我"}, {"password", std::string(32, 'a')}});
      // One transaction for the 2,200 rows; otherwise SQLite would commit once for each of them.
      db.executeWithResult("BEGIN;");
      const std::string detail = answers();
      for (int m = 0; m < 200; ++m) {
        std::string rid = std::to_string(1000 + m);
        db.insertInto("relations", {{"uid", "7"}, {"rid", rid}, {"name", "成员" + rid}, {"birthday", "19800101"},
                                    {"tizhi", "B"}, {"diseases", "3,17,42"}, {"city", "杭州"}, {"province", "浙江"}});
        // Ten exams a member, with ids that do not repeat: m = 3 gets 30 to 39, the last member
        // 1990 to 1999.
        for (int e = 0; e < 10; ++e)
          db.insertInto("exam", {{"id", std::to_string(m * 10 + e)}, {"uid", "7"}, {"rid", rid}, {"tizhi", "B"},
                                 {"age", "44"}, {"detail", detail}, {"detail_score", "A:40,B:72,C:31,D:20,E:18,F:25,G:30,H:22,I:19"},
                                 {"total_score", "72"}, {"add_time", "2025-06-01 08:00:00"}});
      }
      db.executeWithResult("COMMIT;");
    }
    // Drops the dao the environment may hold, so that it keeps no connection open on the file
    // while the bytes are copied.
    platform::Environment::current().setObject<dao>(nullptr);
    return readAll(appDatabase());
  }();
  return bytes;
}

void BM_LaunchCheckOfASoundDatabase(benchmark::State& state) {
  putInPlace(soundDatabase());
  for (auto _ : state) {
    if (dao::prepareDatabase(2) != dao::Health::Ready) state.SkipWithError("the sound database was not found sound");
  }
  state.counters["file_KiB"] = static_cast<double>(soundDatabase().size()) / 1024;
}

void BM_QuickCheckAlone(benchmark::State& state) {
  putInPlace(soundDatabase());
  for (auto _ : state) {
    sqlite3* db = nullptr;
    // Opened and closed within each iteration, so no check profits from pages that an earlier
    // connection had in its own cache.
    sqlite3_open_v2(appDatabase().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &stmt, nullptr);
    // A sound file gives the single row "ok". The step comes first in the condition, so the column
    // is read only when there is a row.
    if (sqlite3_step(stmt) != SQLITE_ROW || std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) != "ok")
      state.SkipWithError("quick check failed");
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
  }
}

void BM_RepairOfOneDamagedMembersPage(benchmark::State& state) {
  putInPlace(soundDatabase());
  if (tavemo::test::damageLeafPage(appDatabase(), "relations", 2) == 0) state.SkipWithError("no page to damage");
  // Copied after the damage, so each round repairs the same broken file.
  const std::string damaged = readAll(appDatabase());
  for (auto _ : state) {
    state.PauseTiming();
    // The round before has repaired the file, and checking that one again would not return
    // Repaired. Putting the damage back is kept out of the time.
    putInPlace(damaged);
    state.ResumeTiming();
    if (dao::prepareDatabase(2) != dao::Health::Repaired) state.SkipWithError("not repaired");
  }
}

}  // namespace

BENCHMARK(BM_LaunchCheckOfASoundDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheckAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairOfOneDamagedMembersPage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
