#include "server/storage/SqliteEngine.h"

#include <sqlite3.h>

namespace tavemo::server {

namespace fs = std::filesystem;

std::unique_ptr<SqliteEngine> SqliteEngine::open(const fs::path& file, std::string& error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db));
  Rows check;
  std::string failure;
  if (!engine->run("PRAGMA quick_check", {}, &check, nullptr, failure) || check.empty() ||
      check.front().begin()->second != "ok") {
    error = file.string() + " is not a sound database: " +
            (!failure.empty() ? failure : check.empty() ? std::string("no answer") : check.front().begin()->second);
    return nullptr;
  }
  if (!engine->run("PRAGMA journal_mode = WAL", {}, nullptr, nullptr, failure) ||
      !engine->run("PRAGMA foreign_keys = ON", {}, nullptr, nullptr, failure)) {
    error = file.string() + ": " + failure;
    return nullptr;
  }
  return engine;
}

SqliteEngine::~SqliteEngine() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

sqlite3_stmt* SqliteEngine::statement(const std::string& sql, std::string& error) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_[sql] = stmt;
  return stmt;
}

bool SqliteEngine::run(const std::string& sql, const Values& values, Rows* rows, std::int64_t* newId,
                       std::string& error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sqlite3_stmt* stmt = statement(sql, error);
  if (!stmt) return false;
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(stmt)) {
    error = "wrong number of values for: " + sql;
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  const std::int64_t changesBefore = sqlite3_total_changes64(db_);
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      error = sqlite3_errmsg(db_);
      sqlite3_reset(stmt);
      return false;
    }
    if (!rows) continue;
    Row row;
    int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      row[sqlite3_column_name(stmt, c)] =
          text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, c)) : std::string();
    }
    rows->push_back(std::move(row));
  }
  sqlite3_reset(stmt);
  // An insert that added nothing (ON CONFLICT DO NOTHING) must not answer an older row's id.
  if (newId) *newId = sqlite3_total_changes64(db_) != changesBefore ? sqlite3_last_insert_rowid(db_) : 0;
  return true;
}

bool SqliteEngine::transaction(const std::function<bool()>& body, std::string& error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (depth_ > 0) {
    try {
      return body();
    } catch (...) {
      return false;
    }
  }
  if (!run("BEGIN IMMEDIATE", {}, nullptr, nullptr, error)) return false;
  ++depth_;
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    ok = false;
  }
  --depth_;
  if (ok && run("COMMIT", {}, nullptr, nullptr, error)) return true;
  std::string ignored;
  run("ROLLBACK", {}, nullptr, nullptr, ignored);
  return false;
}

std::optional<int> SqliteEngine::schemaVersion(std::string& error) {
  Rows rows;
  if (!run("PRAGMA user_version", {}, &rows, nullptr, error) || rows.empty()) return std::nullopt;
  return std::stoi(rows.front().begin()->second);
}

bool SqliteEngine::setSchemaVersion(int version, std::string& error) {
  return run("PRAGMA user_version = " + std::to_string(version), {}, nullptr, nullptr, error);
}

bool SqliteEngine::runScript(const std::string& sql, std::string& error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : "failed";
  sqlite3_free(message);
  return false;
}

}  // namespace tavemo::server
