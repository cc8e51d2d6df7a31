// dao against raw prepared sqlite3 statements doing the same single-row work on the same
// kind of file, in the same run; and the write rate of the write-ahead journal the app uses
// beside the rollback journal, each commit synced in full.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "store/dao.h"

namespace fs = std::filesystem;
using tavemo::dao;

namespace {

// Deletes the whole folder and not just the database file, so no journal file of an earlier run is
// left beside a new database. Each caller passes its own name.
fs::path freshFolder(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("tavemo-bench-") + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The shipped resource, migrated, as the app uses it.
std::shared_ptr<dao> appDatabase(const char* name) {
  auto folders = platform::AppFolders::at(freshFolder(name));
  folders.create();
  platform::AppFolders::setCurrent(folders);
  auto db = std::make_shared<dao>();
  db->DBVersionUpdateTo("2");
  return db;
}

// A connection of its own to the file that a dao may also have open. It waits up to 1000 ms for a
// lock before a statement fails as busy.
sqlite3* rawOpen(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  sqlite3_busy_timeout(db, 1000);
  return db;
}

// All rows go into one transaction, so seeding costs one commit and not one for each row. The rids
// run from 1000 up: 200 rows give 1000 to 1199, the range that the select and update benchmarks go
// through.
void seed(dao& db, int rows) {
  db.executeWithResult("BEGIN;");
  for (int i = 0; i < rows; ++i)
    db.insertInto("relations", {{"uid", "1"}, {"rid", std::to_string(1000 + i)}, {"name", "成员" + std::to_string(i)}});
  db.executeWithResult("COMMIT;");
}

// The same migrated working copy, reopened on the rollback journal.
std::shared_ptr<dao> rollbackDatabase(const char* name) {
  // The first dao is a temporary whose only owner ends with this statement, so it is gone before
  // the file is opened again. SQLite can take a file out of write-ahead mode only when no other
  // connection has it open.
  auto path = appDatabase(name)->databasePath();
  return std::make_shared<dao>(path, tavemo::Journal::Rollback);
}

// One committed single-row insert per iteration (each one its own transaction).
void insertCommits(benchmark::State& state, dao& db) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db.insertInto("todo", {{"uid", "1"}, {"name", "item" + std::to_string(i++)}}));
  state.SetItemsProcessed(state.iterations());
}

// The temporary database lives until the call returns, so the reference passed on stays valid for
// the whole loop.
void BM_WriteAheadCommits(benchmark::State& state) { insertCommits(state, *appDatabase("wal-commits")); }
void BM_RollbackCommits(benchmark::State& state) { insertCommits(state, *rollbackDatabase("rollback-commits")); }

// Two objects writing at once from two threads, as the upload does beside the main thread.
// Thread 0 prepares the file; the first iteration starts only when every thread is ready.
void twoWriters(benchmark::State& state, bool writeAhead) {
  // Static so that both threads see it. Thread 0 sets it before the loop, and the other thread
  // reads it only inside the loop, after the library has brought all threads together.
  static std::string path;
  if (state.thread_index() == 0) path = appDatabase(writeAhead ? "wal-two" : "rollback-two")->databasePath();
  std::unique_ptr<dao> own;
  int i = 0;
  for (auto _ : state) {
    // Opened in the first iteration because the path is not ready earlier for thread 1. Each
    // thread gets its own dao, so the two compete for the file's write lock and not for one shared
    // object.
    if (!own) own = std::make_unique<dao>(path, writeAhead ? tavemo::Journal::WriteAhead : tavemo::Journal::Rollback);
    benchmark::DoNotOptimize(own->insertInto("todo", {{"uid", std::to_string(state.thread_index())}, {"name", std::to_string(i++)}}));
  }
  // The library adds up the items of both threads, so the rate is that of the file as a whole.
  state.SetItemsProcessed(state.iterations());
}
void BM_WriteAheadTwoWriters(benchmark::State& state) { twoWriters(state, true); }
void BM_RollbackTwoWriters(benchmark::State& state) { twoWriters(state, false); }

void BM_DaoInsert(benchmark::State& state) {
  auto db = appDatabase("dao-insert");
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db->insertInto("todo", {{"uid", "1"}, {"name", "item" + std::to_string(i++)}}));
}

void BM_RawInsert(benchmark::State& state) {
  auto db = appDatabase("raw-insert");
  // A second connection to the file that db has migrated. Write-ahead mode is stored in the file
  // itself, so the raw statements work under it without setting it.
  sqlite3* raw = rawOpen(db->databasePath());
  sqlite3_stmt* stmt = nullptr;
  // Prepared once, outside the loop, so an iteration pays only for reset, bind and step.
  sqlite3_prepare_v2(raw, "INSERT INTO `todo` (`name`,`uid`) VALUES (?,?);", -1, &stmt, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string name = "item" + std::to_string(i++);
    // SQLite refuses new bindings on a statement that has been stepped and not reset. On the first
    // pass the reset does nothing.
    sqlite3_reset(stmt);
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive the iteration.
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, "1", -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    benchmark::DoNotOptimize(sqlite3_last_insert_rowid(raw));
  }
  // Statements are finalized first, since sqlite3_close refuses to close a connection that still
  // has one.
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

void BM_DaoSelectByKey(benchmark::State& state) {
  auto db = appDatabase("dao-select");
  seed(*db, 200);
  int i = 0;
  for (auto _ : state) {
    // The rid goes round the seeded rows: i = 0 asks for 1000, i = 199 for 1199 and i = 200 for
    // 1000 again. Every query finds one row.
    auto rows = db->selectFrom("relations", {{"uid", "1"}, {"rid", std::to_string(1000 + (i++ % 200))}});
    benchmark::DoNotOptimize(rows);
  }
}

void BM_RawSelectByKey(benchmark::State& state) {
  auto db = appDatabase("raw-select");
  seed(*db, 200);
  sqlite3* raw = rawOpen(db->databasePath());
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "SELECT * from `relations` where `rid`=? and `uid`=?", -1, &stmt, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string rid = std::to_string(1000 + (i++ % 200));
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, rid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, "1", -1, SQLITE_TRANSIENT);
    // Rows become column → text maps, as the app needs them.
    tavemo::Rows rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      tavemo::RowMap row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // A null pointer here means SQL NULL, which becomes an empty string. The text is copied
        // into the row at once because the pointer holds only until the next step.
        const unsigned char* text = sqlite3_column_text(stmt, c);
        row[sqlite3_column_name(stmt, c)] = text ? reinterpret_cast<const char*>(text) : "";
      }
      rows.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

void BM_DaoUpdate(benchmark::State& state) {
  auto db = appDatabase("dao-update");
  seed(*db, 200);
  int i = 0;
  for (auto _ : state)
    db->update("relations", {{"name", "改" + std::to_string(i)}}, {{"uid", "1"}, {"rid", std::to_string(1000 + (i++ % 200))}});
}

void BM_RawUpdate(benchmark::State& state) {
  auto db = appDatabase("raw-update");
  seed(*db, 200);
  sqlite3* raw = rawOpen(db->databasePath());
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "UPDATE `relations` SET `name`=? WHERE `rid`=? and `uid`=?;", -1, &stmt, nullptr);
  int i = 0;
  for (auto _ : state) {
    // Read before i is raised on the next line. When rid 1000 comes round again at i = 200 it gets
    // 改200 in place of 改0, so each update really changes the row.
    std::string name = "改" + std::to_string(i);
    std::string rid = std::to_string(1000 + (i++ % 200));
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, rid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, "1", -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

}  // namespace

// Real time, because a commit spends much of its time waiting for the disk, which processor time
// leaves out.
BENCHMARK(BM_WriteAheadCommits)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollbackCommits)->UseRealTime()->Unit(benchmark::kMicrosecond);
// Two threads run the same function at once and differ only by their thread index.
BENCHMARK(BM_WriteAheadTwoWriters)->Threads(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollbackTwoWriters)->Threads(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DaoInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DaoSelectByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSelectByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DaoUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
