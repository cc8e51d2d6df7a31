#include "store/dao.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/Analytics.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "store/DatabaseSalvage.h"

namespace tavemo {

namespace fs = std::filesystem;

namespace {

// No shared cache: its table locks answer SQLITE_LOCKED at once, bypassing the busy
// timeout, so two objects writing from two threads would fail each other's statements.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_PRIVATECACHE;
// SQLite's own wait inside one call. The retries in stepStatement come on top: the deadline is
// checked after a step returns, so one run can last about 16 seconds (15 plus a last timeout), and
// a runner's second try can double that.
constexpr int kBusyTimeoutMs = 1000;
// A statement still busy after the timeout is tried again (it had no effect yet) until this
// much time has gone, so a write waits behind another writer instead of being lost.
constexpr auto kBusyGiveUp = std::chrono::seconds(15);
constexpr int kBusyPauseMs = 5;
// The 65th distinct text pushes out the one unused for longest.
constexpr std::size_t kMaxCachedStatements = 64;
constexpr const char* kImmediateBegin = "BEGIN IMMEDIATE;";

// Process-wide on purpose: it guards a folder on disk, not an environment's state. Two
// environments on one documents folder must not both find the database missing: where hard
// links are not supported the copy is renamed into place and would replace the other's.
std::mutex gFirstCopyMutex;

// Databases of a newer schema than this app knows: never opened, so never changed.
struct RefusedDatabases {
  std::mutex mutex;
  std::vector<std::string> paths;
};

std::shared_ptr<RefusedDatabases> refusedDatabases() {
  return platform::Environment::current().object<RefusedDatabases>();
}

bool isRefused(const std::string& path) {
  auto refused = refusedDatabases();
  std::lock_guard<std::mutex> lock(refused->mutex);
  return std::find(refused->paths.begin(), refused->paths.end(), path) != refused->paths.end();
}

// Semicolons count as blank, so "SELECT 1; ;" is still a single statement. A trailing SQL comment
// does not: it sends the text down the multi-statement path, where it prepares to no statement and
// is skipped.
bool isBlank(const char* text) {
  for (; text && *text; ++text)
    if (*text != ' ' && *text != '\n' && *text != '\r' && *text != '\t' && *text != ';') return false;
  return true;
}

// The first words of the first statement in `text`, upper-cased.
std::vector<std::string> leadingWords(std::string_view text, std::size_t most) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // Words after the first semicolon belong to the next statement and must not influence how this
    // one is classified.
    if (c == ';') break;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
    // Stops only after one word more than asked for. With 3, a fourth word is still returned, so
    // isDeferredBegin can tell a longer text from an exact "BEGIN DEFERRED TRANSACTION".
    if (words.size() > most) break;
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// A plain BEGIN takes the write lock only at the first write, and a transaction that then
// meets another writer fails at once (the busy timeout cannot help it). Taking the write lock
// at BEGIN makes it wait like any single statement does.
bool isDeferredBegin(std::string_view text) {
  auto words = leadingWords(text, 3);
  if (words.empty() || words[0] != "BEGIN") return false;
  if (words.size() == 1) return true;
  // "BEGIN IMMEDIATE" and "BEGIN EXCLUSIVE" answer false here and run as written.
  if (words.size() == 2) return words[1] == "TRANSACTION" || words[1] == "DEFERRED";
  return words.size() == 3 && words[1] == "DEFERRED" && words[2] == "TRANSACTION";
}

// END is SQLite's other spelling of COMMIT. Only the first word counts, so "END TRANSACTION"
// matches too; null text matches nothing.
bool isCommit(const char* text) {
  auto words = leadingWords(text ? text : "", 1);
  return !words.empty() && (words[0] == "COMMIT" || words[0] == "END");
}

bool isRollback(const std::string& text) {
  auto words = leadingWords(text, 1);
  return !words.empty() && words[0] == "ROLLBACK";
}

bool endsTransaction(const std::string& text) { return isCommit(text.c_str()) || isRollback(text); }

constexpr const char* kTransactionLost = "the transaction was rolled back after an earlier statement failed";

// Serves both SET lists and WHERE conditions; only the joiner differs. The map is walked in column
// order, and appendValues walks it the same way, so the marks and the values line up: {uid: 7,
// name: a} gives `name`=? and `uid`=? with a, 7.
std::string conditionText(const ValueMap& map, const char* joiner, bool quoted) {
  std::string text;
  for (const auto& [column, value] : map) {
    if (!text.empty()) text += joiner;
    text += "`" + column + "`=" + (quoted ? value.quoted() : std::string("?"));
  }
  return text;
}

void appendValues(const ValueMap& map, SqlParams& params) {
  for (const auto& entry : map) params.push_back(entry.second);
}

}  // namespace

// Whole numbers lose their fraction: 3.0 becomes "3", while 2.5 stays "2.5". The 1e15 bound keeps
// the cast to long long in range; from there on, and for infinities and NaN, to_chars writes the
// shortest text that reads back as the same value.
std::string SqlValue::doubleText(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// Number text holds no quote character, so it skips the doubling. A string such as O'Neil becomes
// 'O''Neil'.
std::string SqlValue::quoted() const {
  if (!isString_) return "'" + text_ + "'";
  std::string out = "'";
  for (char c : text_) {
    if (c == '\'') out += "''";
    else out += c;
  }
  return out + "'";
}

// Only settles the path and makes sure of the first copy; no connection is opened until a
// statement runs. journal_ keeps its default from the class, WriteAhead.
dao::dao() : databaseName_("tavemo.db") {
  auto folders = platform::AppFolders::current();
  fs::path path = folders.documents / databaseName_;
  databasePath_ = path.string();
  auto& files = platform::FileSystem::current();
  std::lock_guard<std::mutex> lock(gFirstCopyMutex);
  if (!files.exists(path)) {
    // Copied to a private temp name, then linked into place: a half copy never appears under
    // the final name, and a file another process put there first is never replaced. The
    // copy is the user's database from now on, so it is private to the user.
    std::error_code ec;
    // The error code is not read here. A failed copy shows up in prepareDatabase, where a missing
    // file and missing tables both count as Broken.
    platform::copyFileIntoPlace(files, folders.resources / databaseName_, path, platform::FileAccess::OwnerOnly,
                                platform::kResourceFileLimit, ec);
  }
}

// databaseName_ is declared before databasePath_, so it is computed from the argument before the
// move takes the text away. Swapping the two members in the class would break this.
dao::dao(std::string databasePath, Journal journal)
    : databaseName_(fs::path(databasePath).filename().string()), databasePath_(std::move(databasePath)), journal_(journal) {}

dao::~dao() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  closeLocked();
}

std::shared_ptr<dao> dao::getInstance() { return platform::Environment::current().object<dao>(); }

// Answers a copy made under the lock, so the caller can read it while another thread's execute()
// appends.
Rows dao::result() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return result_;
}

// ---- connection ---------------------------------------------------------

bool dao::openLocked() {
  if (db_) return true;
  if (isRefused(databasePath_)) return false;
  // SQLite would create a missing file readable by everyone; its journals take the file's mode.
  std::error_code ec;
  platform::createPrivateFile(platform::FileSystem::current(), databasePath_, ec);
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(databasePath_.c_str(), &db, kOpenFlags, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      db_ = db;
      journalSet_ = false;
      // Every commit reaches the disk before it is answered.
      sqlite3_exec(db_, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
      configureLocked();
      // Installations from before the exam index get it here; a file without the table (or
      // that cannot be written) is left alone, and its own statements report what is wrong.
      sqlite3_exec(db_, "CREATE INDEX IF NOT EXISTS exam_by_id ON exam (uid, id);", nullptr, nullptr, nullptr);
      return true;
    }
    if (db) sqlite3_close_v2(db);
  }
  return false;
}

// Sets the journal the object was asked for. The mode lives in the file, so a failure here
// (a file that is not a database yet, an open transaction) is tried again before the next
// statement; the statement itself then reports whatever is wrong with the file.
void dao::configureLocked() {
  if (journalSet_ || !db_) return;
  if (journal_ == Journal::AsFound) {
    journalSet_ = true;
    return;
  }
  // Autocommit is off while a transaction is open, and SQLite cannot switch to or from WAL inside
  // one. journalSet_ stays false, so runLocked asks again before the next text.
  if (!sqlite3_get_autocommit(db_)) return;
  const bool wal = journal_ == Journal::WriteAhead;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, wal ? "PRAGMA journal_mode=WAL;" : "PRAGMA journal_mode=DELETE;", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return;
  }
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* mode = sqlite3_column_text(stmt, 0);
    journalSet_ = mode && std::string_view(reinterpret_cast<const char*>(mode)) == (wal ? "wal" : "delete");
  }
  sqlite3_finalize(stmt);
}

dao::CacheStats dao::statementCacheStats() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return {lru_.size(), prepared_};
}

void dao::closeLocked() {
  for (auto& [sql, stmt] : lru_) sqlite3_finalize(stmt);
  lru_.clear();
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  transactionLost_ = false;
}

// Has three outcomes: a statement, which stays owned by the cache and must not be finalized by the
// caller; null with `single` true, a preparation error; null with `single` false, a text of
// several statements or none, which runLocked then works through piece by piece.
sqlite3_stmt* dao::cachedStatementLocked(const std::string& sql, std::string& error, bool& single) {
  single = true;
  if (auto it = statements_.find(sql); it != statements_.end()) {
    // splice moves the node without invalidating the iterator stored in the map, so the entry
    // needs no update.
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->second;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  if (!isBlank(tail) || !stmt) {
    single = false;
    if (stmt) sqlite3_finalize(stmt);
    return nullptr;
  }
  // The immediate form is cached under the caller's own text, so the next identical BEGIN finds it
  // without this check.
  if (isDeferredBegin(sql)) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (sqlite3_prepare_v3(db_, kImmediateBegin, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      if (stmt) sqlite3_finalize(stmt);
      return nullptr;
    }
  }
  // Counts cache misses that produced a statement; the pieces of a multi-statement text are not
  // included.
  ++prepared_;
  if (lru_.size() >= kMaxCachedStatements) {
    sqlite3_finalize(lru_.back().second);
    // The map entry goes before the list node, because the key is read from that node.
    statements_.erase(lru_.back().first);
    lru_.pop_back();
  }
  lru_.emplace_front(sql, stmt);
  statements_.emplace(sql, lru_.begin());
  return stmt;
}

void dao::dropStatementLocked(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) return;
  sqlite3_finalize(it->second->second);
  lru_.erase(it->second);
  statements_.erase(it);
}

namespace {

// Binds the next parameters to `stmt`, steps it to the end and collects its rows.
bool stepStatement(sqlite3* db, sqlite3_stmt* stmt, const SqlParams& params, std::size_t& nextParam, Rows* rows,
                   std::string& error, std::atomic<std::size_t>& busyRetries) {
  // nextParam is carried across the statements of one text, so all its marks draw from a single
  // list in order. In the DBVersionUpdateTo script the six statements before the INSERT take
  // nothing, and the INSERT takes parameter 0. Marks beyond the list become NULL.
  int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    if (nextParam < params.size()) {
      const std::string& text = params[nextParam++].text();
      // Numbers are bound as text as well, leaving the column's affinity to convert them.
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since a cached statement outlives `params`.
      sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(stmt, i);
    }
  }
  // Earlier statements of the same text may already have added rows; a busy rerun cuts back to
  // this mark and leaves those alone.
  const std::size_t firstRow = rows ? rows->size() : 0;
  const auto giveUp = std::chrono::steady_clock::now() + kBusyGiveUp;
  while (true) {
    // Masking with 0xff folds extended codes into the basic one: 517 (SQLITE_BUSY_SNAPSHOT) & 255
    // is 5, SQLITE_BUSY. Inside an open transaction a busy statement other than COMMIT is not
    // repeated here but returned as an error.
    int rc = sqlite3_step(stmt);
    // Still busy after the timeout: when the statement left nothing behind (no transaction of
    // ours is open, or it is a COMMIT, which stays pending), run it again rather than lose it.
    if ((rc & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < giveUp &&
        (sqlite3_get_autocommit(db) || isCommit(sqlite3_sql(stmt)))) {
      sqlite3_reset(stmt);
      if (rows) rows->resize(firstRow);
      ++busyRetries;
      sqlite3_sleep(kBusyPauseMs);
      continue;
    }
    if (rc == SQLITE_ROW) {
      // Without a row list the statement is still stepped to its end, so that all its work is
      // done.
      if (!rows) continue;
      RowMap row;
      int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        const unsigned char* text = sqlite3_column_text(stmt, c);
        // Asked for after sqlite3_column_text, which may convert the value and so change its
        // length. Using the length also keeps text with embedded zero bytes whole.
        int bytes = sqlite3_column_bytes(stmt, c);
        row[name ? name : ""] = text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
      }
      rows->push_back(std::move(row));
      continue;
    }
    if (rc == SQLITE_DONE) return true;
    error = sqlite3_errmsg(db);
    return false;
  }
}

}  // namespace

dao::RunOutcome dao::runLocked(const std::string& sql, const SqlParams& params, Rows* rows) {
  configureLocked();
  RunOutcome outcome;
  std::size_t nextParam = 0;
  bool single = true;
  sqlite3_stmt* stmt = cachedStatementLocked(sql, outcome.error, single);
  if (single) {
    if (!stmt) {
      outcome.ok = false;
      return outcome;
    }
    // A cached statement still carries the values of its last run. It must be reset before new
    // ones can be bound, and cleared so none of the old ones remain.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    outcome.ok = stepStatement(db_, stmt, params, nextParam, rows, outcome.error, busyRetries_);
    // Reset straight away rather than at the next use, so a statement waiting in the cache holds
    // no lock. The error text was already taken inside stepStatement.
    sqlite3_reset(stmt);
    // The runner's second try then prepares the text afresh instead of reusing a statement that
    // just failed.
    if (!outcome.ok) dropStatementLocked(sql);
    return outcome;
  }
  // Several statements in one text: run them in turn, stopping at the first error.
  const char* cursor = sql.c_str();
  while (!isBlank(cursor)) {
    const char* tail = nullptr;
    sqlite3_stmt* one = nullptr;
    // Each statement is prepared only after the previous one ran, because it may depend on it: the
    // INSERT INTO information of the migration cannot be prepared before its CREATE TABLE has run.
    if (sqlite3_prepare_v2(db_, cursor, -1, &one, &tail) != SQLITE_OK) {
      outcome.ok = false;
      outcome.error = sqlite3_errmsg(db_);
      if (one) sqlite3_finalize(one);
      return outcome;
    }
    if (one && isDeferredBegin(std::string_view(cursor, static_cast<std::size_t>(tail - cursor)))) {
      sqlite3_finalize(one);
      one = nullptr;
      if (sqlite3_prepare_v2(db_, kImmediateBegin, -1, &one, nullptr) != SQLITE_OK) {
        outcome.ok = false;
        outcome.error = sqlite3_errmsg(db_);
        if (one) sqlite3_finalize(one);
        return outcome;
      }
    }
    // Null for a piece that is only a comment; there is nothing to run, and the cursor moves on.
    if (one) {
      bool ok = stepStatement(db_, one, params, nextParam, rows, outcome.error, busyRetries_);
      sqlite3_finalize(one);
      if (!ok) {
        // What ran before the error is not undone here; rolling back is left to the runner.
        outcome.ok = false;
        return outcome;
      }
    }
    cursor = tail;
  }
  return outcome;
}

// A failed run is tried once more (after a rollback when `retry` says so), except inside a
// transaction an earlier call opened, such as a merge step's: a second try there would run
// outside it and commit the rest of the step statement by statement. So a failure there rolls
// the whole transaction back, and its later statements are refused, unrun and unreported, up
// to the COMMIT, which fails: a step is kept whole or not at all.
dao::RunOutcome dao::attemptLocked(const std::string& sql, const SqlParams& params, Rows* rows, Retry retry) {
  if (transactionLost_) {
    RunOutcome refused{false, kTransactionLost, true};
    if (endsTransaction(sql)) {
      transactionLost_ = false;
      if (isRollback(sql)) return {};
      refused.refused = false;  // the step learns here that it was not kept
    }
    return refused;
  }
  const bool insideEarlierTransaction = !sqlite3_get_autocommit(db_);
  RunOutcome outcome = runLocked(sql, params, rows);
  if (outcome.ok) return outcome;
  if (insideEarlierTransaction) {
    rollbackLocked();
    transactionLost_ = !endsTransaction(sql);
    return outcome;
  }
  if (retry == Retry::AfterRollback) rollbackLocked();
  if (rows) rows->clear();
  return runLocked(sql, params, rows);
}

void dao::reportUnlessRefusedLocked(const std::string& sql, const RunOutcome& outcome) {
  if (!outcome.refused) reportLocked(sql, outcome.error);
}

void dao::reportLocked(const std::string& sql, const std::string& error) {
  // The text carries "?" where values go, so no value (and no secret) reaches the report.
  platform::Analytics::shared().logError("-1002", "sql:" + sql + ",error:" + error);
}

// Called whether or not a transaction is open. Without one, ROLLBACK merely answers an error,
// which is dropped along with its message.
void dao::rollbackLocked() {
  if (!db_) return;
  char* message = nullptr;
  sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, &message);
  sqlite3_free(message);
}

// ---- runners --------------------------------------------------------------

Rows dao::queryLocked(const std::string& sql, const SqlParams& params, bool appendToResult) {
  Rows rows;
  if (!openLocked()) {
    reportLocked(sql, "unable to open database file");
    return rows;
  }
  RunOutcome outcome = attemptLocked(sql, params, &rows, Retry::Again);
  if (!outcome.ok) {
    reportUnlessRefusedLocked(sql, outcome);
    rollbackLocked();
  }
  if (appendToResult) result_.insert(result_.end(), rows.begin(), rows.end());
  return rows;
}

// Rows pile up in result_ over successive calls until executeQuery clears them.
void dao::execute(const std::string& sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  queryLocked(sql, params, true);
}

std::optional<Rows> dao::executeQuery(const std::optional<std::string>& sql, const SqlParams& params) {
  // Returns before the clear, so a missing text leaves result_ as it was.
  if (!sql) return std::nullopt;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  result_.clear();
  return queryLocked(*sql, params, true);
}

bool dao::executeWithResult(const std::string& sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!openLocked()) {
    reportLocked(sql, "unable to open database file");
    return false;
  }
  RunOutcome outcome = attemptLocked(sql, params, nullptr, Retry::AfterRollback);
  if (!outcome.ok) {
    reportUnlessRefusedLocked(sql, outcome);
    rollbackLocked();
    return false;
  }
  return true;
}

std::int32_t dao::insertExecute(const std::string& sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!openLocked()) {
    reportLocked(sql, "unable to open database file");
    return 0;
  }
  RunOutcome outcome = attemptLocked(sql, params, nullptr, Retry::Again);
  if (!outcome.ok) {
    reportUnlessRefusedLocked(sql, outcome);
    return 0;
  }
  // The connection stays open, so an insert that added nothing must not answer an older id.
  if (sqlite3_changes(db_) == 0) return 0;
  return static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_));
}

// ---- builders --------------------------------------------------------------

std::string dao::makeInsertIntoSql(const std::string& table, const ValueMap& keyAndValues) {
  std::string columns, values;
  for (const auto& [column, value] : keyAndValues) {
    if (!columns.empty()) {
      columns += ",";
      values += ",";
    }
    columns += "`" + column + "`";
    values += value.quoted();
  }
  return "INSERT INTO `" + table + "` (" + columns + ") VALUES (" + values + ");";
}

std::string dao::makeSelectFromSql(const std::string& table, const std::optional<ValueMap>& where) {
  // No map and an empty map both select the whole table. {uid: "7"} on `user` gives SELECT * from
  // `user` where `uid`='7'.
  if (!where || where->empty()) return "SELECT * from `" + table + "`";
  return "SELECT * from `" + table + "` where " + conditionText(*where, " and ", true);
}

std::string dao::makeUpdateSql(const std::string& table, const ValueMap& set, const ValueMap& where) {
  std::string sql = "UPDATE `" + table + "` SET " + conditionText(set, " , ", true);
  if (!where.empty()) sql += " WHERE " + conditionText(where, " and ", true);
  return sql + ";";
}

std::string dao::makeDeleteFromSql(const std::string& table, const std::optional<ValueMap>& where) {
  std::string sql = "DELETE FROM `" + table + "`";
  if (where && !where->empty()) sql += " WHERE " + conditionText(*where, " and ", true);
  return sql + ";";
}

// Since values are bound, two inserts with the same table and columns produce the same text and
// share one cached statement. {uid: 5, name: a} becomes (`name`,`uid`) VALUES (?,?) with a, 5.
std::int32_t dao::insertInto(const std::string& table, const ValueMap& keyAndValues) {
  std::string columns, marks;
  SqlParams params;
  for (const auto& [column, value] : keyAndValues) {
    if (!columns.empty()) {
      columns += ",";
      marks += ",";
    }
    columns += "`" + column + "`";
    marks += "?";
    params.push_back(value);
  }
  return insertExecute("INSERT INTO `" + table + "` (" + columns + ") VALUES (" + marks + ");", params);
}

Rows dao::selectFrom(const std::string& table) { return selectFrom(table, ValueMap{}); }

Rows dao::selectFrom(const std::string& table, const ValueMap& where) {
  std::string sql = "SELECT * from `" + table + "`";
  SqlParams params;
  if (!where.empty()) {
    sql += " where " + conditionText(where, " and ", false);
    appendValues(where, params);
  }
  // executeQuery answers nullopt only for a missing text, so this dereference always has a value,
  // if perhaps an empty one.
  return *executeQuery(sql, params);
}

void dao::update(const std::string& table, const ValueMap& set, const ValueMap& where) {
  std::string sql = "UPDATE `" + table + "` SET " + conditionText(set, " , ", false);
  SqlParams params;
  // SET values go in before WHERE values, matching the order of the marks in the text. An empty
  // `where` updates every row.
  appendValues(set, params);
  if (!where.empty()) {
    sql += " WHERE " + conditionText(where, " and ", false);
    appendValues(where, params);
  }
  execute(sql + ";", params);
}

void dao::deleteFrom(const std::string& table) { deleteFrom(table, ValueMap{}); }

void dao::deleteFrom(const std::string& table, const ValueMap& where) {
  std::string sql = "DELETE FROM `" + table + "`";
  SqlParams params;
  // An empty `where` deletes every row of the table.
  if (!where.empty()) {
    sql += " WHERE " + conditionText(where, " and ", false);
    appendValues(where, params);
  }
  execute(sql + ";", params);
}

// ---- schema version ----------------------------------------------------------

std::string dao::getDBVersion() {
  Rows rows = selectFrom("information", {{"ID", "DBVersion"}});
  // Also the answer when the information table does not exist yet: the failed query is reported
  // and comes back without rows.
  if (rows.empty()) return "0";
  return rows.back()["value"];
}

int dao::DBVersionUpdateTo(const std::string& version) {
  // Held from the version check to the end of the script, so no other thread gets in between
  // through this object. The calls below lock again, which the recursive mutex allows.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (getDBVersion() == version) return 1;
  const std::string script =
      "BEGIN TRANSACTION;\n"
      "ALTER TABLE user ADD COLUMN city varchar NOT NULL DEFAULT '';\n"
      "ALTER TABLE user ADD COLUMN province varchar NOT NULL DEFAULT '';\n"
      "ALTER TABLE relations ADD COLUMN city varchar NOT NULL DEFAULT '';\n"
      "ALTER TABLE relations ADD COLUMN province varchar NOT NULL DEFAULT '';\n"
      "CREATE TABLE information (ID varchar NOT NULL,value varchar NOT NULL,PRIMARY KEY(ID));\n"
      "INSERT INTO information VALUES('DBVersion',?);\n"
      "COMMIT;";
  // The script's BEGIN runs as BEGIN IMMEDIATE, and any error rolls all of it back. On a database
  // that already has `information`, CREATE TABLE fails, so the answer is 2 with nothing changed.
  return executeWithResult(script, {version}) ? 0 : 2;
}

// ---- health at launch ---------------------------------------------------------

namespace {

constexpr const char* kRequiredTables[] = {"user", "relations", "exam", "todo", "disease_list", "date"};
// A database is its main file and whichever of these SQLite keeps beside it.
constexpr const char* kFileSuffixes[] = {"", "-journal", "-wal", "-shm"};

enum class Inspection { Usable, Broken, Damaged, TooNew };

// SQLite's quick check answers the one row "ok": every page of every table and index was read
// and is well formed (without the full check's comparison of indexes against their tables).
bool passesQuickCheck(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  bool ok = sqlite3_step(stmt) == SQLITE_ROW;
  const unsigned char* answer = ok ? sqlite3_column_text(stmt, 0) : nullptr;
  ok = answer && std::string_view(reinterpret_cast<const char*>(answer)) == "ok" && sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_finalize(stmt);
  return ok;
}

Inspection inspect(const std::string& path, int knownVersion) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    if (db) sqlite3_close_v2(db);
    return Inspection::Broken;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  auto scalar = [db](const std::string& sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  };
  std::string names;
  for (const char* table : kRequiredTables) names += std::string(names.empty() ? "'" : ",'") + table + "'";
  std::string count;
  Inspection result = Inspection::Usable;
  if (!scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN (" + names + ")", count) ||
      count != std::to_string(std::size(kRequiredTables))) {
    result = Inspection::Broken;
  } else {
    std::string version, hasInformation;
    scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='information'", hasInformation);
    if (hasInformation == "1" && scalar("SELECT value FROM information WHERE ID='DBVersion'", version)) {
      char* end = nullptr;
      long number = std::strtol(version.c_str(), &end, 10);
      if (end != version.c_str() && number > knownVersion) result = Inspection::TooNew;
    }
    // A newer app's file is left alone even when damaged.
    if (result == Inspection::Usable && !passesQuickCheck(db)) result = Inspection::Damaged;
  }
  sqlite3_close_v2(db);
  return result;
}

void refuse(const std::string& path) {
  auto refused = refusedDatabases();
  std::lock_guard<std::mutex> lock(refused->mutex);
  refused->paths.push_back(path);
}

// Where a database's files went when they were set aside.
struct SetAside {
  std::string path;
  std::vector<std::string> moved;  // suffixes of the files moved
};

void putBack(platform::FileSystem& files, const SetAside& aside, const std::string& path) {
  std::error_code ignored;
  for (const std::string& suffix : aside.moved) files.rename(aside.path + suffix, path + suffix, ignored);
}

// Moves the database's files beside it under `label` and a time stamp, a name no earlier
// set-aside file holds. Nothing, and every file back where it was, when a move fails.
std::optional<SetAside> setAside(platform::FileSystem& files, const std::string& path, const std::string& label) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  const std::string base = path + "." + label + "-" + std::to_string(stamp.count());
  SetAside aside{base, {}};
  for (int n = 2; files.exists(aside.path); ++n) aside.path = base + "-" + std::to_string(n);
  std::error_code ec;
  for (const char* suffix : kFileSuffixes) {
    if (!files.exists(path + suffix)) continue;
    if (!files.rename(path + suffix, aside.path + suffix, ec)) {
      putBack(files, aside, path);
      return std::nullopt;
    }
    aside.moved.push_back(suffix);
  }
  return aside;
}

// The fresh database at `fresh`, as a new installation makes it, holding the damaged file's
// readable rows. The error, or "" when it is complete.
std::string buildRepaired(const std::string& damaged, const std::string& fresh, int knownVersion,
                          DatabaseSalvage::Outcome& salvage) {
  std::error_code ec;
  if (!platform::copyFileIntoPlace(platform::FileSystem::current(), platform::AppFolders::current().resources / "tavemo.db",
                                   fresh, platform::FileAccess::OwnerOnly, platform::kResourceFileLimit, ec))
    return "cannot copy the shipped database: " + ec.message();
  if (dao(fresh, Journal::Rollback).DBVersionUpdateTo(std::to_string(knownVersion)) == 2)
    return "cannot bring the fresh database to the current version";
  salvage = DatabaseSalvage::copyReadableRows(damaged, fresh);
  return salvage.ok ? std::string() : salvage.error;
}

// Swaps a repaired copy in only once it is complete: any failure leaves the damaged file
// where it was, and removes the copy.
dao::Health repair(const std::string& path, int knownVersion) {
  auto& files = platform::FileSystem::current();
  const std::string fresh = platform::uniqueTempPath(path).string();
  DatabaseSalvage::Outcome salvage;
  std::string error = buildRepaired(path, fresh, knownVersion, salvage);
  if (error.empty()) {
    std::error_code ec;
    if (auto aside = setAside(files, path, "damaged"); !aside) {
      error = "cannot move the damaged database aside";
    } else if (!files.rename(fresh, path, ec)) {
      error = "cannot put the repaired database in place: " + ec.message();
      putBack(files, *aside, path);
    }
  }
  if (!error.empty()) {
    std::error_code ignored;
    for (const char* suffix : kFileSuffixes) files.remove(fresh + suffix, ignored);
    refuse(path);
    platform::Analytics::shared().logError("-1004", "database repair failed: " + error);
    return dao::Health::Unrepaired;
  }
  platform::Analytics::shared().logEvent("databaseRepaired", {{"rows", std::to_string(salvage.rowsCopied)},
                                                              {"skipped", std::to_string(salvage.stretchesSkipped)}});
  return dao::Health::Repaired;
}

}  // namespace

dao::Health dao::prepareDatabase(int knownVersion) {
  std::string path;
  {
    dao first;  // copies the shipped database when there is none yet
    path = first.databasePath();
  }
  // The user's data is theirs alone, also in files an earlier version made.
  auto& files = platform::FileSystem::current();
  for (const char* suffix : kFileSuffixes) {
    std::error_code ec;
    if (files.exists(path + suffix)) platform::makeFilePrivate(files, path + suffix, ec);
  }
  Inspection found = inspect(path, knownVersion);
  if (found == Inspection::Usable) return Health::Ready;
  if (found == Inspection::TooNew) {
    refuse(path);
    return Health::TooNew;
  }
  platform::Environment::current().setObject<dao>(nullptr);  // nobody may keep the file open
  if (found == Inspection::Damaged) return repair(path, knownVersion);
  // Cannot move it: better degraded than lost.
  if (!setAside(files, path, "broken")) return Health::Ready;
  dao fresh;  // the first-copy path puts the shipped database in place
  return Health::Replaced;
}

}  // namespace tavemo
