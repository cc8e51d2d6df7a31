/*
 * Runs SQL on one SQLite file through a writer connection and a pool of readers. A SELECT or WITH
 * from outside a transaction goes from run to a leased reader, provided the prepared statement
 * turns out read-only; the rest goes to the writer under writerMutex_. Both paths end in step,
 * which binds the values and collects the rows. transaction holds the writer's lock for the whole
 * body and records its thread, so that run keeps that thread's reads on the writer. Leasing and
 * returning readers share the pool under readersMutex_.
 */
#include "server/storage/SqliteEngine.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyMilliseconds = 2000;

// Whether the statement's first word is SELECT or WITH: only those may go to a reader (which
// then checks that the statement changes nothing). PRAGMAs and transaction control stay on the
// writer.
bool startsAsRead(const std::string& sql) {
  auto word = std::find_if(sql.begin(), sql.end(), [](unsigned char c) { return !std::isspace(c); });
  auto end = std::find_if(word, sql.end(), [](unsigned char c) { return !std::isalpha(c); });
  std::string first(word, end);
  for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return first == "SELECT" || first == "WITH";
}

}  // namespace

// hardware_concurrency may answer 0, which gives 2 readers here; 8 cores give 32.
int SqliteEngine::defaultReaders() { return static_cast<int>(std::max(2u, 4 * std::thread::hardware_concurrency())); }

SqliteEngine::Connection::~Connection() {
  // SQLite refuses to close a connection that still has prepared statements, so they go first.
  for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The map owns the statement and hands it out again for the same text. Values belong in
// placeholders: spelled into the SQL, each new one would add an entry.
sqlite3_stmt* SqliteEngine::Connection::statement(const std::string& sql, std::string& error) {
  auto it = statements.find(sql);
  if (it != statements.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements[sql] = stmt;
  return stmt;
}

SqliteEngine::SqliteEngine(fs::path file, sqlite3* writer, int readers) : file_(std::move(file)), room_(readers) {
  writer_.db = writer;
}

std::unique_ptr<SqliteEngine> SqliteEngine::open(const fs::path& file, std::string& error, int readers) {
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
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  std::unique_ptr<SqliteEngine> engine(new SqliteEngine(file, db, std::max(0, readers)));
  // quick_check answers a single row "ok" for a sound file; otherwise its rows describe the
  // damage, and the first goes into the error. It runs before the switch to WAL, which writes to
  // the file.
  Rows check;
  std::string failure;
  if (!engine->run("PRAGMA quick_check", {}, &check, nullptr, failure) || check.empty() ||
      check.front().begin()->second != "ok") {
    error = file.string() + " is not a sound database: " +
            (!failure.empty() ? failure : check.empty() ? std::string("no answer") : check.front().begin()->second);
    return nullptr;
  }
  // WAL lets the readers read while the writer writes.
  Rows mode;
  if (!engine->run("PRAGMA journal_mode = WAL", {}, &mode, nullptr, failure) ||
      !engine->run("PRAGMA foreign_keys = ON", {}, nullptr, nullptr, failure)) {
    error = file.string() + ": " + failure;
    return nullptr;
  }
  if (mode.empty() || mode.front().begin()->second != "wal") engine->room_ = 0;
  return engine;
}

SqliteEngine::~SqliteEngine() = default;

SqliteEngine::Connection* SqliteEngine::leaseReader() {
  std::unique_lock<std::mutex> lock(readersMutex_);
  // Waiting makes sense only while some reader is open and may come back; with room for 2, a third
  // simultaneous read waits here.
  readerFree_.wait(lock, [&] { return !idleReaders_.empty() || room_ > 0 || readers_.empty(); });
  if (!idleReaders_.empty()) {
    Connection* reader = idleReaders_.back();
    idleReaders_.pop_back();
    return reader;
  }
  if (room_ <= 0) return nullptr;  // none open and none may be
  --room_;
  auto reader = std::make_unique<Connection>();
  // Each reader serves one thread at a time, so it needs no lock of its own.
  if (sqlite3_open_v2(file_.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // One failed open ends the attempts for good: reads share the readers already open or, with
    // none, use the writer.
    room_ = 0;
    readerFree_.notify_all();
    return nullptr;
  }
  sqlite3_busy_timeout(reader->db, kBusyMilliseconds);
  readers_.push_back(std::move(reader));
  return readers_.back().get();
}

void SqliteEngine::giveBack(Connection* reader) {
  {
    std::lock_guard<std::mutex> lock(readersMutex_);
    idleReaders_.push_back(reader);
  }
  readerFree_.notify_one();
}

bool SqliteEngine::step(Connection& c, sqlite3_stmt* stmt, const Values& values, Rows* rows, std::int64_t* newId,
                        std::string& error) {
  // SQLite would take a missing value as NULL without complaint, so the count is checked first.
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(stmt)) {
    error = std::string("wrong number of values for: ") + sqlite3_sql(stmt);
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  const std::int64_t changesBefore = sqlite3_total_changes64(c.db);
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      error = sqlite3_errmsg(c.db);
      sqlite3_reset(stmt);
      return false;
    }
    if (!rows) continue;
    Row row;
    int columns = sqlite3_column_count(stmt);
    for (int col = 0; col < columns; ++col) {
      const unsigned char* text = sqlite3_column_text(stmt, col);
      // NULL arrives as an empty string, and of two columns with one name the later wins.
      row[sqlite3_column_name(stmt, col)] =
          text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, col)) : std::string();
    }
    rows->push_back(std::move(row));
  }
  // Reset at once: it ends a reader's read transaction, which would otherwise keep seeing
  // the state it began with.
  sqlite3_reset(stmt);
  // An insert that added nothing (ON CONFLICT DO NOTHING) must not answer an older row's id.
  if (newId) *newId = sqlite3_total_changes64(c.db) != changesBefore ? sqlite3_last_insert_rowid(c.db) : 0;
  return true;
}

bool SqliteEngine::run(const std::string& sql, const Values& values, Rows* rows, std::int64_t* newId,
                       std::string& error) {
  // Relaxed order is enough: a thread only has to recognise its own id, which it stored itself.
  if (transactionThread_.load(std::memory_order_relaxed) != std::this_thread::get_id() && startsAsRead(sql)) {
    if (Connection* reader = leaseReader()) {
      std::string failure;
      sqlite3_stmt* stmt = reader->statement(sql, failure);
      // A statement that fails to prepare is left to the writer, for the same error as always.
      bool ok = false, read = stmt && sqlite3_stmt_readonly(stmt);
      // WITH may also head an INSERT or UPDATE; such a statement is not read-only and falls
      // through to the writer once the reader is returned.
      if (read) ok = step(*reader, stmt, values, rows, newId, error);
      giveBack(reader);
      if (read) return ok;
    }
  }
  std::lock_guard<std::recursive_mutex> lock(writerMutex_);
  sqlite3_stmt* stmt = writer_.statement(sql, error);
  return stmt && step(writer_, stmt, values, rows, newId, error);
}

// The outermost call begins and ends the transaction; a nested one just runs its body within it.
// The lock is recursive because body calls run on the same thread.
bool SqliteEngine::transaction(const std::function<bool()>& body, std::string& error) {
  std::lock_guard<std::recursive_mutex> lock(writerMutex_);
  // A nested failure undoes nothing by itself: the outer body must return false too, or the inner
  // changes are committed.
  if (depth_ > 0) {
    try {
      return body();
    } catch (...) {
      return false;
    }
  }
  // IMMEDIATE takes the write lock at the start, so a busy file shows up here and not halfway
  // through the body.
  if (!run("BEGIN IMMEDIATE", {}, nullptr, nullptr, error)) return false;
  ++depth_;
  transactionThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    ok = false;
  }
  transactionThread_.store(std::thread::id(), std::memory_order_relaxed);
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

// sqlite3_exec runs the statements of the script one after another, where run would prepare just
// the first. Those before a failing one stay unless the caller has a transaction around the
// script.
bool SqliteEngine::runScript(const std::string& sql, std::string& error) {
  std::lock_guard<std::recursive_mutex> lock(writerMutex_);
  char* message = nullptr;
  if (sqlite3_exec(writer_.db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : "failed";
  sqlite3_free(message);
  return false;
}

}  // namespace tavemo::server
