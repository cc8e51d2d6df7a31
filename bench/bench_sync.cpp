// The account download merge and the upload's collection and acknowledgement, each beside
// raw SQLite inserting the same rows in one transaction, in the same run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "account/DataTransmitter.h"
#include "account/DataUploadAllOperation.h"
#include "common/Json.h"
#include "net/Settings.h"
#include "platform/foundation/AppFolders.h"
#include "server/LocalServer.h"
#include "shopping/Todo.h"
#include "store/dao.h"

namespace fs = std::filesystem;
using namespace tavemo;

namespace {

// Times account sync in both directions on the app's database: merging a downloaded account,
// collecting changed rows and taking in the acknowledgement, and a whole upload to a local server,
// with raw inserts as baselines. freshDatabase() replaces a single database file before each
// measurement. accountAnswer() and acknowledgementOf() play the server's replies, while
// markedRows() and seedMarked() supply the changed rows. Members and exams come from memberJson()
// and examJson() throughout, so a benchmark and its baseline work on the same values.
constexpr int kMembers = 200;
constexpr int kExams = 2000;
constexpr int kUploadMembers = 100, kUploadExams = 300, kUploadItems = 100;  // 500 changed rows

// The first call empties the folder of an earlier run and makes it the app's current folder; later
// calls just return the path. Code that depends on the app folders must therefore come after a
// call to this.
fs::path benchFolder() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "tavemo-bench-sync";
    fs::remove_all(d);
    fs::create_directories(d);
    auto folders = platform::AppFolders::at(d);
    folders.create();
    platform::AppFolders::setCurrent(folders);
    return d;
  }();
  return dir;
}

// A fresh copy of the shipped database, migrated; its path.
std::string freshDatabase() {
  fs::path path = benchFolder() / "bench.db";
  // The side files go too, because SQLite could take a leftover journal or WAL as belonging to the
  // new copy. No connection to the old file may still be open.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  fs::copy_file(platform::AppFolders::defaultResources() / "tavemo.db", path);
  // This dao is a temporary, gone at the end of the statement, so callers get a migrated file that
  // it no longer uses.
  dao(path.string()).DBVersionUpdateTo("2");
  return path.string();
}

// The keys are those of the server's answer, which differ in places from the column names: "birth"
// here is the column birthday. The rids start at 5000, and examJson() relies on that.
Json memberJson(int i) {
  return Json{{"uid", "7"},  {"rid", std::to_string(5000 + i)}, {"name", "成员" + std::to_string(i)}, {"birth", "19600101"},
              {"tizhi", "B"}, {"gender", "1"}, {"mobile", ""}, {"diseases", "1,2"}, {"status", "1"}, {"city", "杭州"},
              {"province", "浙江"}};
}

// Exams are dealt out to the members in turn: i = 1203 gives examid 91203 and rid 5003. With 2000
// exams and 200 members, each member gets ten.
Json examJson(int i) {
  return Json{{"examid", std::to_string(90000 + i)}, {"uid", "7"}, {"rid", std::to_string(5000 + i % kMembers)},
              {"age", "40"}, {"gender", "1"}, {"tizhi", "C"}, {"jianyou", "B,D"}, {"qingxiang", "E"},
              {"yxzhiliao", "C"}, {"zuhe", ""}, {"total_score", "0"},
              {"detail_score", "A:40,B:60,C:75,D:30,E:45,F:20,G:10,H:25,I:5"}, {"detail", "1:3,2:4,3:2"},
              {"add_time", "2013-02-04 02:00:00 +0000"}};
}

// Built once and shared, so the merge, its raw baseline and the parsing benchmark all work on the
// same text.
const std::string& accountAnswer() {
  static const std::string body = [] {
    Json relations = Json::array(), exams = Json::array();
    for (int i = 0; i < kMembers; ++i) relations.push_back(memberJson(i));
    for (int i = 0; i < kExams; ++i) exams.push_back(examJson(i));
    Json user = {{"uid", "7"}, {"usecret", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}, {"name", "我"}, {"tizhi", "A"},
                 {"diseases", ""}, {"gender", "2"}, {"birth", "19800301"}, {"city", "杭州"}, {"province", "浙江"}};
    return jsonText(Json{{"status", "success"},
                         {"data", {{"user", user}, {"relation", relations}, {"tizhi", exams}, {"diseaselist", Json::array()}}}});
  }();
  return body;
}

// Raw prepared inserts of rows given as column → value maps, in one transaction.
void rawInsert(sqlite3* db, const char* table, const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
  // The column list is taken from the first row, so there has to be one.
  if (rows.empty()) return;
  std::string columns, marks;
  // Columns uid and name give (`uid`,`name`) and (?,?). Later rows are bound by position alone, so
  // all rows must have the same columns in the same order.
  for (const auto& [column, value] : rows.front()) {
    columns += (columns.empty() ? "`" : ",`") + column + "`";
    marks += marks.empty() ? "?" : ",?";
  }
  std::string sql = std::string("INSERT INTO `") + table + "` (" + columns + ") VALUES (" + marks + ")";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  for (const auto& row : rows) {
    // SQLite numbers its parameters from 1.
    int i = 1;
    for (const auto& [column, value] : row) sqlite3_bind_text(stmt, i++, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

using RawRows = std::vector<std::vector<std::pair<std::string, std::string>>>;

// Each pair is a database column and the JSON key it is filled from: {"birthday", "birth"} stores
// the value of "birth" in birthday. Every object yields all the listed columns in the same order,
// as rawInsert() needs.
RawRows rawRowsOf(const Json& objects, const std::vector<std::pair<const char*, const char*>>& columns) {
  RawRows rows;
  for (const Json& o : objects) {
    std::vector<std::pair<std::string, std::string>> row;
    for (const auto& [column, key] : columns) row.emplace_back(column, stringForKey(o, key));
    rows.push_back(std::move(row));
  }
  return rows;
}

void rawAccountInsert(const std::string& path, const Json& data) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  // The single user is wrapped in an array so that rawRowsOf() can walk over it like the other
  // kinds. Its usecret goes into the password column.
  rawInsert(db, "user", rawRowsOf(Json::array({data["user"]}), {{"uid", "uid"}, {"name", "name"}, {"password", "usecret"},
                                                                {"tizhi", "tizhi"}, {"birthday", "birth"}}));
  rawInsert(db, "relations",
            rawRowsOf(data["relation"], {{"uid", "uid"}, {"rid", "rid"}, {"name", "name"}, {"birthday", "birth"},
                                         {"tizhi", "tizhi"}, {"gender", "gender"}, {"mobile", "mobile"},
                                         {"diseases", "diseases"}, {"status", "status"}, {"city", "city"},
                                         {"province", "province"}}));
  rawInsert(db, "exam",
            rawRowsOf(data["tizhi"], {{"id", "examid"}, {"uid", "uid"}, {"rid", "rid"}, {"age", "age"},
                                      {"gender", "gender"}, {"tizhi", "tizhi"}, {"jianyou", "jianyou"},
                                      {"qingxiang", "qingxiang"}, {"yxzhiliao", "yxzhiliao"}, {"zuhe", "zuhe"},
                                      {"total_score", "total_score"}, {"detail_score", "detail_score"},
                                      {"detail", "detail"}, {"add_time", "add_time"}}));
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
}

// A new database for each iteration keeps the merge inserting; on a used one it would meet the
// rows of the previous round. mergeAnswer() gets the answer as text, so the parsing is part of the
// time.
void BM_DownloadMerge(benchmark::State& state) {
  const std::string& body = accountAnswer();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = std::make_shared<dao>(freshDatabase());
    auto transmitter = DataTransmitter::initWithUserID("7", db);
    state.ResumeTiming();
    auto result = transmitter->mergeAnswer(DataTransmitter::kMyData, body);
    if (!result.finished) state.SkipWithError("merge failed");
  }
  // The user, 200 members and 2000 exams: 2201 rows.
  state.counters["rows"] = 1 + kMembers + kExams;
}

// The answer is parsed once, before the loop. The timed part opens the file, turns the JSON into
// rows, inserts them and closes the file again.
void BM_RawInsertAccount(benchmark::State& state) {
  Json data = (*parseJson(accountAnswer()))["data"];
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = freshDatabase();
    state.ResumeTiming();
    rawAccountInsert(path, data);
  }
  state.counters["rows"] = 1 + kMembers + kExams;
}

// 500 marked rows: the user, members, exams and shopping items.
Json markedRows() {
  Json members = Json::array(), exams = Json::array(), items = Json::array();
  for (int i = 0; i < kUploadMembers; ++i) members.push_back(memberJson(i));
  for (int i = 0; i < kUploadExams; ++i) {
    Json exam = examJson(i);
    // examJson() spreads exams over 200 members, but only 100 are uploaded here. Exam 150 would
    // point at 5150, which is not among them, and is moved to 5050.
    exam["rid"] = std::to_string(5000 + i % kUploadMembers);  // members of this upload
    exams.push_back(exam);
  }
  for (int i = 0; i < kUploadItems; ++i)
    items.push_back({{"id", std::to_string(i + 1)}, {"uid", "7"}, {"name", "土豆" + std::to_string(i)},
                     {"date", "20130204"}, {"status", "0"}});
  return {{"members", members}, {"exams", exams}, {"items", items}};
}

// Writes the user and the marked rows straight into the tables, past the dao. The default uid and
// usecret are the ones BM_UploadCollectAndAcknowledge gives its operation. It serves as untimed
// setup there and as the measured work in BM_RawInsertUploadRows.
void seedMarked(const std::string& path, const Json& marked, const std::string& uid = "7",
                const std::string& usecret = "S") {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  rawInsert(db, "user", {{{"uid", uid}, {"name", "我"}, {"password", usecret}, {"has_local_change", "1"}}});
  RawRows members = rawRowsOf(marked["members"], {{"uid", "uid"}, {"rid", "rid"}, {"name", "name"}, {"tizhi", "tizhi"}});
  // Gives the rows to the account asked for, in place of the "7" they were built with, and marks
  // them as changed. The mark is appended to every row, so the columns stay uniform for
  // rawInsert().
  auto owned = [&](RawRows& rows) {
    for (auto& row : rows) {
      for (auto& [column, value] : row)
        if (column == "uid") value = uid;
      row.emplace_back("has_local_change", "1");
    }
  };
  owned(members);
  rawInsert(db, "relations", members);
  RawRows exams = rawRowsOf(marked["exams"], {{"id", "examid"}, {"uid", "uid"}, {"rid", "rid"}, {"tizhi", "tizhi"},
                                              {"detail_score", "detail_score"}, {"detail", "detail"}});
  owned(exams);
  rawInsert(db, "exam", exams);
  RawRows items = rawRowsOf(marked["items"], {{"id", "id"}, {"uid", "uid"}, {"name", "name"}, {"date", "date"}});
  owned(items);
  rawInsert(db, "todo", items);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
}

// The server's acknowledgement of every collected row.
std::string acknowledgementOf(const platform::http::FormFields& fields) {
  Json data = Json::object();
  for (const auto& [name, value] : fields) {
    Json sent = *parseJson(value);
    // The user field is a single object and not a map of rows by ID, so it gets one cleared mark
    // and skips the loop below.
    if (name == "user") {
      data["user"] = {{"has_local_change", "0"}};
      continue;
    }
    Json ack = Json::object();
    // Members and exams get new IDs with a digit put in front: member 5003 becomes rid "85003",
    // exam 90010 becomes "790010". The operation thus has IDs to replace as well as marks to
    // clear. Other rows only have their mark cleared.
    for (const auto& [id, row] : sent.items()) {
      if (name == "relations") ack[id] = {{"rid", "8" + id}, {"name", row["name"]}, {"has_local_change", "0"}};
      else if (name == "tizhi") ack[id] = {{"id", "7" + id}, {"rid", row["rid"]}, {"has_local_change", "0"}};
      else ack[id] = {{"has_local_change", "0"}};
    }
    data[name] = ack;
  }
  return jsonText(Json{{"status", "success"}, {"data", data}});
}

void BM_UploadCollectAndAcknowledge(benchmark::State& state) {
  registerTodoUpload();  // as the app does at start
  Json marked = markedRows();
  std::size_t collected = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = freshDatabase();
    seedMarked(path, marked);
    state.ResumeTiming();
    DataUploadAllOperation operation("7", "S", path);
    auto fields = operation.collectFields();
    // One field for each kind of row: user, members, exams and items. The check after the loop
    // expects these four and sees the count of the last iteration.
    collected = fields.size();
    state.PauseTiming();  // the server's part
    std::string ack = acknowledgementOf(fields);
    state.ResumeTiming();
    // Timed again: this is where the acknowledgement is taken into the database.
    operation.requestFinished(ack);
  }
  if (collected != 4) state.SkipWithError("not every kind was collected");
  state.counters["rows"] = 1 + kUploadMembers + kUploadExams + kUploadItems;
}

// The baseline for collecting and acknowledging: the same 501 rows, counting the user, written by
// seedMarked() with the timer running.
void BM_RawInsertUploadRows(benchmark::State& state) {
  Json marked = markedRows();
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = freshDatabase();
    state.ResumeTiming();
    seedMarked(path, marked);
  }
  state.counters["rows"] = 1 + kUploadMembers + kUploadExams + kUploadItems;
}

// The whole upload against the local server on loopback: collection, the signed form post,
// the server applying it, and the acknowledgement. A new account each round, so the server
// inserts rather than finds again.
void BM_UploadRoundTrip(benchmark::State& state) {
  registerTodoUpload();
  server::LocalServer::Options options;
  options.dataDir = benchFolder() / "server";
  server::LocalServer localServer(options);
  std::string error;
  if (!localServer.start(error)) return state.SkipWithError(error.c_str());
  Settings settings;
  // Read after start() has succeeded, so that the requests go to the running server.
  settings.requestEndpoint = settings.imageHost = settings.mobileHost = localServer.baseUrl();
  // Key and secret come from the server's own settings, so both ends sign with the same values.
  settings.appKey = localServer.settings().appKey;
  settings.appSecret = localServer.settings().appSecret;
  settings.deviceId = "BENCH-DEVICE";
  settings.client = "Linux x86_64,6.1";
  // Kept so that the last line can put it back. The return above comes before the settings are
  // changed, and the break in the loop still reaches that line.
  const Settings before = Settings::current();
  Settings::setCurrent(settings);
  Json marked = markedRows();
  static int round = 0;  // the benchmark runs this function more than once on one server folder
  for (auto _ : state) {
    state.PauseTiming();
    std::string usecret = "BENCHSECRET" + std::to_string(round);
    auto uid = localServer.database().insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)",
                                             {"bench" + std::to_string(round++) + "@example.com", usecret});
    std::string path = freshDatabase();
    // The ID and secret just stored on the server also go into the local rows and the operation,
    // so that the upload belongs to that account.
    seedMarked(path, marked, std::to_string(uid.value_or(0)), usecret);
    state.ResumeTiming();
    DataUploadAllOperation operation(std::to_string(uid.value_or(0)), usecret, path);
    // main() is called directly and not queued, so the result can be checked on the next lines.
    operation.main();
    state.PauseTiming();
    // An exam keeps its mark until the acknowledgement is taken in, so a count of 0 shows that the
    // answer came back and was applied. The query is left out of the time.
    auto left = dao(path).executeQuery("SELECT count(*) AS n FROM exam WHERE has_local_change = '1'");
    if (!left || left->empty() || left->front()["n"] != "0") {
      state.SkipWithError("the upload was not acknowledged");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["rows"] = 1 + kUploadMembers + kUploadExams + kUploadItems;
  Settings::setCurrent(before);
}

}  // namespace

BENCHMARK(BM_UploadRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsertAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadCollectAndAcknowledge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawInsertUploadRows)->Unit(benchmark::kMillisecond);

// Parsing on its own, to be set against BM_DownloadMerge, which includes it, and
// BM_RawInsertAccount, which does not.
static void BM_ParseOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parseJson(accountAnswer()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
