// The server applying one upload of 500 changed rows (100 members, 200 exams, 200 shopping
// items) with its acknowledgement, beside raw SQLite inserting the same rows in one
// transaction into the same kind of file, in the same run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/Json.h"
#include "server/rules/AccountUpload.h"
#include "server/storage/ServerDatabase.h"

namespace fs = std::filesystem;
using tavemo::Json;
using tavemo::server::AccountUpload;
using tavemo::server::ServerDatabase;

namespace {

// Times AccountUpload on a form of 500 rows, once into an empty account and once where the rows
// are already stored, beside a baseline of plain SQLite inserts. freshFile() clears a folder,
// database() creates the server database with one account, and form() builds the fields that carry
// this account's ID. The upload is then read, applied and acknowledged, in that order. The
// baseline also starts from database(), so it fills the same tables, and the constants here give
// both sides the same number of rows.
constexpr int kMembers = 100, kExams = 200, kItems = 200;

// Removes the whole folder, so files SQLite kept beside an earlier database go too. The returned
// path doesn't exist yet. A database opened under the same name must be closed before the next
// call.
fs::path freshFile(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string("tavemo-bench-") + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir / "server.db";
}

// uid receives the new account's ID as text, the form in which the uploaded rows and the raw
// inserts carry it.
std::unique_ptr<ServerDatabase> database(const fs::path& file, std::string& uid) {
  std::string error;
  auto db = ServerDatabase::open(file, "", error);
  uid = std::to_string(*db->insert("INSERT INTO accounts (email, usecret) VALUES ('bench@example.com', 'S')"));
  return db;
}

// Each kind of row is an object keyed by the local ID: members 1000 to 1099, exams 1000 to 1199,
// items 1 to 200. The account's uid is written into each row.
std::map<std::string, std::string> form(const std::string& uid) {
  Json relations = Json::object(), exams = Json::object(), items = Json::object();
  for (int i = 0; i < kMembers; ++i)
    relations[std::to_string(1000 + i)] = {{"rid", std::to_string(1000 + i)}, {"uid", uid},
                                           {"name", "成员" + std::to_string(i)}, {"birthday", "19600101"},
                                           {"gender", "2"}, {"addtime", "2026-01-01 08:00:00 +0000"},
                                           {"status", "1"}, {"tizhi", "B"}, {"mobile", ""}, {"diseases", "1,3"},
                                           {"city", "杭州"}, {"province", "浙江"}, {"has_local_change", "1"}};
  // Exam i belongs to member 1000 + i % 100, so exams 1000 and 1100 share member 1000 and each
  // member has two.
  for (int i = 0; i < kExams; ++i)
    exams[std::to_string(1000 + i)] = {
        {"name", "成员" + std::to_string(i % kMembers)}, {"id", std::to_string(1000 + i)},
        {"rid", std::to_string(1000 + i % kMembers)}, {"uid", uid}, {"age", "60"}, {"gender", "2"}, {"tizhi", "B"},
        {"jianyou", "C,D"}, {"qingxiang", "E"}, {"yxzhiliao", "B"}, {"zuhe", ""}, {"total_score", "35"},
        {"detail_score", "A:40,B:60,C:45,D:41,E:38,F:20,G:18,H:22,I:10"},
        {"detail", std::string(300, '1')}, {"add_time", "2026-01-01 08:00:00 +0000"}, {"has_local_change", "1"}};
  for (int i = 0; i < kItems; ++i)
    items[std::to_string(i + 1)] = {{"id", std::to_string(i + 1)}, {"uid", uid}, {"name", "土豆2斤"},
                                    {"status", "0"}, {"addtime", "2026-01-01 08:00:00 +0000"}, {"delete", "0"},
                                    {"note", ""}, {"order", ""}, {"date", "20260101"}, {"category_id", ""},
                                    {"item_id", ""}, {"has_local_change", "1"}};
  // Form fields are strings, so each object is sent as its JSON text.
  return {{"relations", tavemo::jsonText(relations)}, {"tizhi", tavemo::jsonText(exams)},
          {"todolist", tavemo::jsonText(items)}};
}

// Every iteration gets a new database and account, so the rows are always inserted and never found
// again. Creating the file and building the form are left out of the time.
void BM_ServerUploadFirstTime(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string uid;
    auto db = database(freshFile("upload-first"), uid);
    auto fields = form(uid);
    state.ResumeTiming();
    AccountUpload upload(*db, uid, "DEVICE");
    // apply() depends on what read() took in, and is skipped when read() refuses the form.
    bool ok = upload.read(fields) && upload.apply();
    benchmark::DoNotOptimize(tavemo::jsonText(upload.acknowledgement()));
    if (!ok) state.SkipWithError("upload refused");
  }
}

// The upload before the loop stores the rows. The timed ones then send the same account, device
// and local IDs to the same database, so they meet rows it already has.
void BM_ServerUploadRepeated(benchmark::State& state) {
  std::string uid;
  auto db = database(freshFile("upload-again"), uid);
  auto fields = form(uid);
  {
    AccountUpload first(*db, uid, "DEVICE");
    first.read(fields);
    first.apply();
  }
  for (auto _ : state) {
    AccountUpload upload(*db, uid, "DEVICE");
    bool ok = upload.read(fields) && upload.apply();
    benchmark::DoNotOptimize(tavemo::jsonText(upload.acknowledgement()));
    if (!ok) state.SkipWithError("upload refused");
  }
}

// The same 500 rows with plain prepared inserts in one transaction.
void BM_RawInsertSameRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::path file = freshFile("upload-raw");
    // The database opened on the next line creates the schema and the account, then closes at
    // once, leaving the file to the raw connection.
    std::string uid;
    { database(file, uid); }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    state.ResumeTiming();
    // Takes the write lock at the start. Outside a transaction, each insert would be a commit of
    // its own and the baseline would measure mostly those.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *member = nullptr, *exam = nullptr, *item = nullptr;
    // Values that are the same in each row stand in the SQL; only the varying ones are bound.
    // Preparing the statements counts towards the time.
    sqlite3_prepare_v2(db,
                       "INSERT INTO members (uid, name, birthday, gender, tizhi, diseases, mobile, addtime, status, "
                       "city, province) VALUES (?, ?, '19600101', '2', 'B', '1,3', '', '2026-01-01 08:00:00 +0000', "
                       "'1', '杭州', '浙江')",
                       -1, &member, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO exams (uid, rid, age, gender, tizhi, jianyou, qingxiang, yxzhiliao, zuhe, "
                       "total_score, detail_score, detail, add_time, device, local_id) VALUES (?, ?, '60', '2', 'B', "
                       "'C,D', 'E', 'B', '', '35', 'A:40,B:60,C:45,D:41,E:38,F:20,G:18,H:22,I:10', ?, "
                       "'2026-01-01 08:00:00 +0000', 'DEVICE', ?)",
                       -1, &exam, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO shopping_items (uid, device, id, name, status, removed, date, addtime) VALUES "
                       "(?, 'DEVICE', ?, '土豆2斤', '0', '0', '20260101', '2026-01-01 08:00:00 +0000')",
                       -1, &item, nullptr);
    const std::string detail(300, '1');
    for (int i = 0; i < kMembers; ++i) {
      std::string name = "成员" + std::to_string(i);
      // SQLITE_TRANSIENT makes SQLite copy the text, so the strings may go out of scope at the end
      // of each round.
      sqlite3_bind_text(member, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(member, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(member);
      // A stepped statement must be reset before it can be bound again. The old bindings survive
      // the reset and are overwritten in the next round.
      sqlite3_reset(member);
    }
    for (int i = 0; i < kExams; ++i) {
      // rid runs from 100001 to 100100, two exams to each, while local repeats the exam IDs of
      // form(), 1000 to 1199.
      std::string rid = std::to_string(100001 + i % kMembers), local = std::to_string(1000 + i);
      sqlite3_bind_text(exam, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(exam, 2, rid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(exam, 3, detail.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(exam, 4, local.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(exam);
      sqlite3_reset(exam);
    }
    for (int i = 0; i < kItems; ++i) {
      std::string id = std::to_string(i + 1);
      sqlite3_bind_text(item, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(item, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(item);
      sqlite3_reset(item);
    }
    // The commit belongs to the timed part, as it is what makes the inserted rows durable.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    // Statements go before the connection: sqlite3_close refuses to close while one is still open.
    sqlite3_finalize(member);
    sqlite3_finalize(exam);
    sqlite3_finalize(item);
    sqlite3_close(db);
    // The loop must come round with the timer running, because the next iteration begins by
    // pausing it.
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_ServerUploadFirstTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerUploadRepeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsertSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
