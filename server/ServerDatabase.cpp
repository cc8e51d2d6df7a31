#include "server/ServerDatabase.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// Version 1. Ids the server issues for members and exams start far above the temporary ids
// devices count up from 1000, so a server id never equals a pending local one.
const char* const kSchemaV1[] = {
    R"(CREATE TABLE accounts (
      uid INTEGER PRIMARY KEY AUTOINCREMENT,
      email TEXT NOT NULL UNIQUE COLLATE NOCASE,
      password_salt TEXT NOT NULL DEFAULT '',
      password_hash TEXT NOT NULL DEFAULT '',
      usecret TEXT NOT NULL DEFAULT '',
      name TEXT NOT NULL DEFAULT '',
      birth TEXT NOT NULL DEFAULT '',
      gender TEXT NOT NULL DEFAULT '0',
      tizhi TEXT NOT NULL DEFAULT 'N',
      diseases TEXT NOT NULL DEFAULT '',
      mobile TEXT NOT NULL DEFAULT '',
      city TEXT NOT NULL DEFAULT '',
      province TEXT NOT NULL DEFAULT '',
      lastactive TEXT NOT NULL DEFAULT '',
      created TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE members (
      rid INTEGER PRIMARY KEY AUTOINCREMENT,
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      name TEXT NOT NULL DEFAULT '',
      birthday TEXT NOT NULL DEFAULT '',
      gender TEXT NOT NULL DEFAULT '0',
      tizhi TEXT NOT NULL DEFAULT 'N',
      diseases TEXT NOT NULL DEFAULT '',
      mobile TEXT NOT NULL DEFAULT '',
      addtime TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT '1',
      city TEXT NOT NULL DEFAULT '',
      province TEXT NOT NULL DEFAULT ''))",
    "CREATE INDEX members_by_account ON members (uid)",
    R"(CREATE TABLE exams (
      examid INTEGER PRIMARY KEY AUTOINCREMENT,
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      rid TEXT NOT NULL DEFAULT '-1',
      age TEXT NOT NULL DEFAULT '',
      gender TEXT NOT NULL DEFAULT '',
      tizhi TEXT NOT NULL DEFAULT '',
      jianyou TEXT NOT NULL DEFAULT '',
      qingxiang TEXT NOT NULL DEFAULT '',
      yxzhiliao TEXT NOT NULL DEFAULT '',
      zuhe TEXT NOT NULL DEFAULT '',
      total_score TEXT NOT NULL DEFAULT '',
      detail_score TEXT NOT NULL DEFAULT '',
      detail TEXT NOT NULL DEFAULT '',
      add_time TEXT NOT NULL DEFAULT ''))",
    "CREATE INDEX exams_by_account ON exams (uid, rid)",
    "INSERT INTO sqlite_sequence (name, seq) VALUES ('members', 100000), ('exams', 100000)",
    R"(CREATE TABLE shopping_items (
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      id TEXT NOT NULL,
      name TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT '0',
      removed TEXT NOT NULL DEFAULT '0',
      date TEXT NOT NULL DEFAULT '',
      addtime TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT '',
      item_order TEXT NOT NULL DEFAULT '',
      category_id TEXT NOT NULL DEFAULT '',
      item_id TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (uid, id)))",
    R"(CREATE TABLE disease_list (
      id TEXT NOT NULL PRIMARY KEY,
      pid TEXT NOT NULL DEFAULT '0',
      name TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE devices (
      deviceuid TEXT NOT NULL PRIMARY KEY,
      devicetoken TEXT NOT NULL DEFAULT '',
      appname TEXT NOT NULL DEFAULT '',
      appversion TEXT NOT NULL DEFAULT '',
      devicename TEXT NOT NULL DEFAULT '',
      devicemodel TEXT NOT NULL DEFAULT '',
      deviceversion TEXT NOT NULL DEFAULT '',
      pushbadge TEXT NOT NULL DEFAULT 'disabled',
      pushalert TEXT NOT NULL DEFAULT 'disabled',
      pushsound TEXT NOT NULL DEFAULT 'disabled',
      uid TEXT NOT NULL DEFAULT '0',
      client TEXT NOT NULL DEFAULT '',
      registered TEXT NOT NULL DEFAULT '',
      updated TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE page_votes (
      scene_id TEXT NOT NULL,
      page_id TEXT NOT NULL,
      uid TEXT NOT NULL,
      added TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (scene_id, page_id, uid)))",
};

// Version 2: the password's iteration count; the device and local id a member or an exam
// came from and the device of each shopping item, so a repeated upload finds what it created before; failed
// logins per e-mail; password-reset tokens (only their digests).
const char* const kSchemaV2[] = {
    "ALTER TABLE accounts ADD COLUMN password_iterations INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE exams ADD COLUMN device TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE exams ADD COLUMN local_id TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX exams_by_origin ON exams (uid, device, local_id)",
    "ALTER TABLE members ADD COLUMN device TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE members ADD COLUMN local_id TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX members_by_name ON members (uid, name)",
    "CREATE INDEX members_by_origin ON members (uid, device, local_id)",
    R"(CREATE TABLE shopping_items_v2 (
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      device TEXT NOT NULL DEFAULT '',
      id TEXT NOT NULL,
      name TEXT NOT NULL DEFAULT '',
      status TEXT NOT NULL DEFAULT '0',
      removed TEXT NOT NULL DEFAULT '0',
      date TEXT NOT NULL DEFAULT '',
      addtime TEXT NOT NULL DEFAULT '',
      note TEXT NOT NULL DEFAULT '',
      item_order TEXT NOT NULL DEFAULT '',
      category_id TEXT NOT NULL DEFAULT '',
      item_id TEXT NOT NULL DEFAULT '',
      PRIMARY KEY (uid, device, id)))",
    "INSERT INTO shopping_items_v2 (uid, id, name, status, removed, date, addtime, note, item_order, category_id, "
    "item_id) SELECT uid, id, name, status, removed, date, addtime, note, item_order, category_id, item_id "
    "FROM shopping_items",
    "DROP TABLE shopping_items",
    "ALTER TABLE shopping_items_v2 RENAME TO shopping_items",
    R"(CREATE TABLE login_failures (
      email TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
      failures INTEGER NOT NULL DEFAULT 0,
      window_start INTEGER NOT NULL DEFAULT 0,
      locked_until INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE password_resets (
      token_digest TEXT NOT NULL PRIMARY KEY,
      uid INTEGER NOT NULL REFERENCES accounts(uid),
      expires INTEGER NOT NULL))",
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

ServerDatabase::ServerDatabase(sqlite3* db) : db_(db) {}

ServerDatabase::~ServerDatabase() {
  // Statements go before the connection: sqlite3_close refuses to close while any are left and
  // would leave the connection open.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

std::unique_ptr<ServerDatabase> ServerDatabase::open(const fs::path& file, const fs::path& diseaseSeed,
                                                     std::string& error) {
  std::error_code ec;
  // A failure here is not reported on its own; if the directory is really missing, the open below
  // fails and supplies the error.
  fs::create_directories(file.parent_path(), ec);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // SQLite usually hands back a handle even when opening fails, so it has to be closed, and only
    // after its message has been read. Closing a null handle does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // When another process holds the database lock, a statement retries for up to 2000 ms before it
  // fails as busy.
  sqlite3_busy_timeout(db, 2000);
  // From here the object owns the handle, so the early returns below close it.
  std::unique_ptr<ServerDatabase> database(new ServerDatabase(db));
  // A sound file answers with the single row "ok"; a damaged one answers with descriptions of the
  // damage, and a file that is no database at all makes the query itself fail. The row has one
  // column, so begin() reaches it without its name.
  auto check = database->query("PRAGMA quick_check");
  if (!check || check->empty() || check->front().begin()->second != "ok") {
    error = file.string() + " is not a sound database: " +
            (check ? (check->empty() ? std::string("no answer") : check->front().begin()->second)
                   : database->lastError());
    return nullptr;
  }
  if (!database->execute("PRAGMA journal_mode = WAL") || !database->execute("PRAGMA foreign_keys = ON") ||
      !database->migrate(diseaseSeed)) {
    error = file.string() + ": " + database->lastError();
    return nullptr;
  }
  return database;
}

// Raises the schema one version at a time, each step in its own transaction. A file at version 0
// runs both steps, a file at 1 only the second, a file at 2 neither. A further version needs a
// step of its own and a higher kSchemaVersion, since databases already past a step never run it
// again.
bool ServerDatabase::migrate(const fs::path& diseaseSeed) {
  auto version = query("PRAGMA user_version");
  if (!version || version->empty()) return false;
  int current = std::stoi(version->front().begin()->second);
  // Older code must not write to tables whose layout it does not know.
  if (current > kSchemaVersion) {
    lastError_ = "schema version " + std::to_string(current) + " is newer than this server's";
    return false;
  }
  if (current < 1) {
    bool ok = transaction([&] {
      for (const char* sql : kSchemaV1)
        if (!execute(sql)) return false;
      // The version number is part of the transaction, so a failure rolls it back with the tables
      // and the next open starts the step afresh.
      return execute("PRAGMA user_version = 1");
    });
    if (!ok) return false;
  }
  if (current < 2) {
    bool ok = transaction([&] {
      for (const char* sql : kSchemaV2)
        if (!execute(sql)) return false;
      // If this step fails, version 1 stays committed and the next open resumes from there.
      return execute("PRAGMA user_version = 2");
    });
    if (!ok) return false;
  }
  auto diseases = query("SELECT COUNT(*) AS n FROM disease_list");
  if (!diseases) return false;
  std::error_code ec;
  // Counts arrive as text, hence the comparison with "0". A catalogue with even one row is left
  // alone, so changing the seed file does not alter a filled table.
  if (diseases->front().at("n") == "0" && fs::is_regular_file(diseaseSeed, ec)) {
    std::string seed = readText(diseaseSeed);
    // All or nothing: half a catalogue would no longer count as empty and would never be
    // completed. The seed must not contain BEGIN or COMMIT of its own, as it already runs inside a
    // transaction.
    return transaction([&] {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      char* message = nullptr;
      // sqlite3_exec runs every statement in the text, whereas run would prepare only the first.
      if (sqlite3_exec(db_, seed.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
      lastError_ = std::string("disease catalogue: ") + (message ? message : "failed");
      // SQLite allocated the message, so SQLite's own function frees it; null is allowed.
      sqlite3_free(message);
      return false;
    });
  }
  return true;
}

// Needs mutex_ held by the caller. The cache owns the result, so it must not be finalized
// elsewhere. The key is the exact SQL text: values pasted into the text instead of bound would add
// an entry for each variant, kept until the destructor.
sqlite3_stmt* ServerDatabase::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    // SQLite refuses to bind to a statement that was stepped and not reset, and a reset alone
    // would keep the previous call's values.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    lastError_ = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  statements_[sql] = stmt;
  return stmt;
}

// The one place where statements are stepped. With a null rows, result rows are thrown away. After
// a failure rows may hold part of the result, which query discards.
bool ServerDatabase::run(const std::string& sql, const Values& values, Rows* rows) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sqlite3_stmt* stmt = statement(sql);
  if (!stmt) return false;
  // SQLite treats an unbound placeholder as NULL, so without this check a missing value would go
  // unnoticed.
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(stmt)) {
    lastError_ = "wrong number of values for: " + sql;
    return false;
  }
  // Placeholders count from 1, the vector from 0. Each value is bound as text: an INTEGER column
  // turns "5" into 5, but an expression such as COUNT(*) has no type to convert to and would not
  // equal it. An empty string is stored as '', not as NULL. SQLITE_TRANSIENT has SQLite take its
  // own copy.
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  while (true) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      lastError_ = sqlite3_errmsg(db_);
      sqlite3_reset(stmt);
      return false;
    }
    if (!rows) continue;
    Row row;
    int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      // The byte count is asked for after the text, because fetching the text may convert the
      // value and change its length. Two result columns with the same name share one key and the
      // later one wins, so joins need AS.
      row[sqlite3_column_name(stmt, c)] =
          text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, c)) : std::string();
    }
    rows->push_back(std::move(row));
  }
  sqlite3_reset(stmt);
  return true;
}

// No matching rows gives an empty list; nullopt means the statement failed. Callers have to tell
// the two apart.
std::optional<ServerDatabase::Rows> ServerDatabase::query(const std::string& sql, const Values& values) {
  Rows rows;
  if (!run(sql, values, &rows)) return std::nullopt;
  return rows;
}

bool ServerDatabase::execute(const std::string& sql, const Values& values) { return run(sql, values, nullptr); }

std::optional<std::int64_t> ServerDatabase::insert(const std::string& sql, const Values& values) {
  // Held across both calls, so another thread's INSERT cannot change the last row id in between.
  // An INSERT that adds nothing, such as one with OR IGNORE, leaves the earlier id in place.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!run(sql, values, nullptr)) return std::nullopt;
  return sqlite3_last_insert_rowid(db_);
}

// The lock spans BEGIN to COMMIT because the connection is shared: another thread's statement
// would otherwise become part of this transaction. Calls do not nest, as SQLite rejects a BEGIN
// inside a transaction and the inner call answers false without running its body.
bool ServerDatabase::transaction(const std::function<bool()>& body) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // IMMEDIATE takes the write lock at once, so what the body reads cannot be changed by another
  // process before it writes.
  if (!execute("BEGIN IMMEDIATE")) return false;
  bool ok = false;
  try {
    ok = body();
  } catch (...) {
    // The exception stops here and the caller sees only false.
    ok = false;
  }
  if (ok && execute("COMMIT")) return true;
  // ROLLBACK can fail too, for instance when SQLite has already rolled back, and would then
  // replace the error that explains the failure.
  std::string error = lastError_;
  execute("ROLLBACK");
  lastError_ = error;
  return false;
}

// Returns a copy taken under the lock. The text is shared by all threads, so a later failure on
// another thread replaces it.
std::string ServerDatabase::lastError() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return lastError_;
}

}  // namespace tavemo::server
