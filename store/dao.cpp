#include "store/dao.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/Analytics.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace tavemo {

namespace fs = std::filesystem;

namespace {

// No shared cache: its table locks answer SQLITE_LOCKED at once, bypassing the busy
// timeout, so two objects writing from two threads would fail each other's statements.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_PRIVATECACHE;
constexpr int kBusyTimeoutMs = 1000;
constexpr std::size_t kMaxCachedStatements = 64;

std::mutex gFirstCopyMutex;

bool isBlank(const char* text) {
  for (; text && *text; ++text)
    if (*text != ' ' && *text != '\n' && *text != '\r' && *text != '\t' && *text != ';') return false;
  return true;
}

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

std::string SqlValue::doubleText(double d) {
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

std::string SqlValue::quoted() const {
  if (!isString_) return "'" + text_ + "'";
  std::string out = "'";
  for (char c : text_) {
    if (c == '\'') out += "''";
    else out += c;
  }
  return out + "'";
}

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
    platform::copyFileIntoPlace(files, folders.resources / databaseName_, path, platform::FileAccess::OwnerOnly,
                                platform::kResourceFileLimit, ec);
  }
}

dao::dao(std::string databasePath)
    : databaseName_(fs::path(databasePath).filename().string()), databasePath_(std::move(databasePath)) {}

dao::~dao() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  closeLocked();
}

std::shared_ptr<dao> dao::getInstance() { return platform::Environment::current().object<dao>(); }

Rows dao::result() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return result_;
}

// ---- connection ---------------------------------------------------------

bool dao::openLocked() {
  if (db_) return true;
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(databasePath_.c_str(), &db, kOpenFlags, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      db_ = db;
      return true;
    }
    if (db) sqlite3_close_v2(db);
  }
  return false;
}

void dao::closeLocked() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

sqlite3_stmt* dao::cachedStatementLocked(const std::string& sql, std::string& error, bool& single) {
  single = true;
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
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
  if (statements_.size() >= kMaxCachedStatements) {
    for (auto& [text, s] : statements_) sqlite3_finalize(s);
    statements_.clear();
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

void dao::dropStatementLocked(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) return;
  sqlite3_finalize(it->second);
  statements_.erase(it);
}

namespace {

// Binds the next parameters to `stmt`, steps it to the end and collects its rows.
bool stepStatement(sqlite3* db, sqlite3_stmt* stmt, const SqlParams& params, std::size_t& nextParam, Rows* rows,
                   std::string& error) {
  int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    if (nextParam < params.size()) {
      const std::string& text = params[nextParam++].text();
      sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(stmt, i);
    }
  }
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      if (!rows) continue;
      RowMap row;
      int columns = sqlite3_column_count(stmt);
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        const unsigned char* text = sqlite3_column_text(stmt, c);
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
  RunOutcome outcome;
  std::size_t nextParam = 0;
  bool single = true;
  sqlite3_stmt* stmt = cachedStatementLocked(sql, outcome.error, single);
  if (single) {
    if (!stmt) {
      outcome.ok = false;
      return outcome;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    outcome.ok = stepStatement(db_, stmt, params, nextParam, rows, outcome.error);
    sqlite3_reset(stmt);
    if (!outcome.ok) dropStatementLocked(sql);
    return outcome;
  }
  // Several statements in one text: run them in turn, stopping at the first error.
  const char* cursor = sql.c_str();
  while (!isBlank(cursor)) {
    const char* tail = nullptr;
    sqlite3_stmt* one = nullptr;
    if (sqlite3_prepare_v2(db_, cursor, -1, &one, &tail) != SQLITE_OK) {
      outcome.ok = false;
      outcome.error = sqlite3_errmsg(db_);
      if (one) sqlite3_finalize(one);
      return outcome;
    }
    if (one) {
      bool ok = stepStatement(db_, one, params, nextParam, rows, outcome.error);
      sqlite3_finalize(one);
      if (!ok) {
        outcome.ok = false;
        return outcome;
      }
    }
    cursor = tail;
  }
  return outcome;
}

void dao::reportLocked(const std::string& sql, const std::string& error) {
  // The text carries "?" where values go, so no value (and no secret) reaches the report.
  platform::Analytics::shared().logError("-1002", "sql:" + sql + ",error:" + error);
}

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
  RunOutcome outcome = runLocked(sql, params, &rows);
  if (!outcome.ok) {
    rows.clear();
    outcome = runLocked(sql, params, &rows);
  }
  if (!outcome.ok) {
    reportLocked(sql, outcome.error);
    rollbackLocked();
  }
  if (appendToResult) result_.insert(result_.end(), rows.begin(), rows.end());
  return rows;
}

void dao::execute(const std::string& sql, const SqlParams& params) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  queryLocked(sql, params, true);
}

std::optional<Rows> dao::executeQuery(const std::optional<std::string>& sql, const SqlParams& params) {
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
  RunOutcome outcome = runLocked(sql, params, nullptr);
  if (!outcome.ok) {
    rollbackLocked();
    outcome = runLocked(sql, params, nullptr);
  }
  if (!outcome.ok) {
    reportLocked(sql, outcome.error);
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
  RunOutcome outcome = runLocked(sql, params, nullptr);
  if (!outcome.ok) outcome = runLocked(sql, params, nullptr);
  if (!outcome.ok) {
    reportLocked(sql, outcome.error);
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
  return *executeQuery(sql, params);
}

void dao::update(const std::string& table, const ValueMap& set, const ValueMap& where) {
  std::string sql = "UPDATE `" + table + "` SET " + conditionText(set, " , ", false);
  SqlParams params;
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
  if (!where.empty()) {
    sql += " WHERE " + conditionText(where, " and ", false);
    appendValues(where, params);
  }
  execute(sql + ";", params);
}

// ---- schema version ----------------------------------------------------------

std::string dao::getDBVersion() {
  Rows rows = selectFrom("information", {{"ID", "DBVersion"}});
  if (rows.empty()) return "0";
  return rows.back()["value"];
}

int dao::DBVersionUpdateTo(const std::string& version) {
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
  return executeWithResult(script, {version}) ? 0 : 2;
}

}  // namespace tavemo
