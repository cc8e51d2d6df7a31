/*
 * Keeps HTTP 200 answers by URL in an SQLite file in the caches folder; lookups apply no expiry.
 * Each public operation on the stored answers takes the mutex, opens the database if needed, runs
 * its statement and passes the result code to check(), which replaces the file when SQLite reports
 * damage. That replacement closes the connection and finalizes the two kept statements, so a
 * statement must be reset or finalized before check() and not touched afterwards. Failures surface
 * as a miss, false or zero rather than as errors.
 */
#include "platform/http/ResponseCache.h"

#include <sqlite3.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

namespace platform::http {

namespace fs = std::filesystem;

namespace {

// The environment's shared cache, replaced when the folders change.
struct SharedCache {
  std::mutex mutex;
  std::shared_ptr<ResponseCache> cache;
};

// The primary key on `url` is what lets store()'s INSERT OR REPLACE overwrite the earlier answer
// instead of adding a second row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS response ("
    " url TEXT PRIMARY KEY NOT NULL,"
    " status INTEGER NOT NULL,"
    " headers TEXT NOT NULL,"
    " body BLOB NOT NULL,"
    " stored_at REAL NOT NULL)";

// Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff gives 11, SQLITE_CORRUPT.
bool isCorruption(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Writes one "name: value" line per header, the form splitHeaders() reads back. Order and repeated
// names are kept.
std::string joinHeaders(const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string text;
  for (const auto& [name, value] : headers) text += name + ": " + value + "\n";
  return text;
}

// Splits each line at its first ": ", so "A: b: c" gives the name "A" and the value "b: c". Lines
// without that separator, or with nothing before it, are dropped.
std::vector<std::pair<std::string, std::string>> splitHeaders(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> headers;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    auto colon = line.find(": ");
    if (colon != std::string_view::npos && colon > 0)
      headers.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
  }
  return headers;
}

// Copies the bytes with their explicit size, so zero bytes inside a body survive. SQLite returns a
// null pointer for NULL and for an empty blob; both become an empty string. The copy is needed
// because the column's memory is valid only until the statement is stepped, reset or finalized.
std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  int size = sqlite3_column_bytes(stmt, column);
  return data && size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

// The file path is worked out on each call, and a cache made for another path is replaced. Callers
// still holding the old one keep it usable through their shared pointer.
std::shared_ptr<ResponseCache> ResponseCache::shared() {
  Environment& env = Environment::current();
  fs::path file = env.folders().caches / kFileName;
  auto slot = env.object<SharedCache>();
  std::lock_guard<std::mutex> lock(slot->mutex);
  if (!slot->cache || slot->cache->file() != file) slot->cache = std::make_shared<ResponseCache>(file);
  return slot->cache;
}

void ResponseCache::resetShared() { Environment::current().setObject<SharedCache>(nullptr); }

ResponseCache::ResponseCache(fs::path file)
    : file_(std::move(file)), files_(Environment::current().fileSystem()) {}

ResponseCache::~ResponseCache() { close(); }

// Statements are finalized before their connection. Clearing the pointers makes a second call
// harmless and lets open() and prepared() start afresh.
void ResponseCache::close() {
  if (lookup_) sqlite3_finalize(lookup_);
  if (store_) sqlite3_finalize(store_);
  lookup_ = store_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Opened on first use, and tried again at each use while the folder cannot take it.
bool ResponseCache::open() {
  if (db_) return true;
  std::error_code ec;
  files_->createDirectories(file_.parent_path(), ec);
  // Answers for the signed-in account are the user's alone (SQLite would make the file 0644).
  makeFilePrivate(*files_, file_, ec);
  // NOMUTEX leaves out SQLite's own locking of the connection, so `mutex_` must be held whenever
  // `db_` is used.
  int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. It has to be released, and
    // `db_` must be null again or the next open() would take it for a working one.
    close();
    return false;
  }
  // Waits up to 1000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 1000);
  code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) code = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  if (code == SQLITE_OK) return true;
  close();
  // Only damage justifies deleting the file. Other failures, such as a lock or a full disk, leave
  // it in place for the next attempt.
  if (isCorruption(code)) return rebuild();
  return false;
}

// The cache holds nothing that cannot be fetched again: a damaged file is simply replaced.
bool ResponseCache::rebuild() {
  close();
  std::error_code ec;
  // The companion files go too: a write-ahead log left from the old database must not meet the new
  // one. Files that do not exist are no obstacle, as `ec` is not examined.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) files_->remove(file_.string() + suffix, ec);
  createPrivateFile(*files_, file_, ec);
  // Repeats the steps of open() without calling it, so a second failure ends in false instead of
  // another rebuild.
  int code = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
  if (code == SQLITE_OK) {
    sqlite3_busy_timeout(db_, 1000);
    code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
  }
  if (code == SQLITE_OK) return true;
  close();
  return false;
}

// True for the three codes of normal progress. Damage still gives false after a successful
// rebuild, because the statement that met it did not do its work; the next operation finds an
// empty cache.
bool ResponseCache::check(int code) {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
  if (isCorruption(code)) rebuild();
  return false;
}

// Compiles the statement on first use and keeps it in `slot`, which is a reference to `lookup_` or
// `store_`, until close().
sqlite3_stmt* ResponseCache::prepared(sqlite3_stmt*& slot, const char* sql) {
  if (slot) return slot;
  int code = sqlite3_prepare_v2(db_, sql, -1, &slot, nullptr);
  if (code != SQLITE_OK) {
    if (slot) sqlite3_finalize(slot);
    // Cleared before check(), whose rebuild would otherwise finalize the same statement again in
    // close().
    slot = nullptr;
    check(code);
    return nullptr;
  }
  return slot;
}

std::optional<Response> ResponseCache::lookup(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open()) return std::nullopt;
  sqlite3_stmt* stmt = prepared(lookup_, "SELECT status, headers, body FROM response WHERE url = ?1");
  if (!stmt) return std::nullopt;
  // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so they must stay
  // unchanged until the bindings are cleared below.
  sqlite3_bind_text(stmt, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
  std::optional<Response> found;
  int code = sqlite3_step(stmt);
  if (code == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == 200) {
    Response response;
    response.statusCode = 200;
    response.headers = splitHeaders(columnText(stmt, 1));
    response.body = columnText(stmt, 2);
    response.fromCache = true;
    found = std::move(response);
  }
  // Ends the read so that the kept statement holds no lock between lookups. The response was
  // copied out above, since a reset invalidates the column data.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  check(code);
  return found;
}

bool ResponseCache::store(const std::string& url, const Response& response) {
  if (response.statusCode != 200) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open()) return false;
  sqlite3_stmt* stmt = prepared(
      store_, "INSERT OR REPLACE INTO response (url, status, headers, body, stored_at) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!stmt) return false;
  std::string headers = joinHeaders(response.headers);
  double now = std::chrono::duration<double>(Clock::currentTime().time_since_epoch()).count();
  sqlite3_bind_text(stmt, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 2, 200);
  sqlite3_bind_text(stmt, 3, headers.data(), static_cast<int>(headers.size()), SQLITE_STATIC);
  // An empty body still has a non-null data pointer, so it is bound as a zero-length blob and
  // satisfies NOT NULL.
  sqlite3_bind_blob64(stmt, 4, response.body.data(), response.body.size(), SQLITE_STATIC);
  sqlite3_bind_double(stmt, 5, now);
  int code = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  // The statement outlives this call, but `headers` and the caller's strings may not, so their
  // pointers are dropped here.
  sqlite3_clear_bindings(stmt);
  return check(code) && code == SQLITE_DONE;
}

void ResponseCache::remove(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open()) return;
  sqlite3_stmt* stmt = nullptr;
  int code = sqlite3_prepare_v2(db_, "DELETE FROM response WHERE url = ?1", -1, &stmt, nullptr);
  if (code == SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
    code = sqlite3_step(stmt);
  }
  // Finalizing a null statement does nothing, so this also covers a failed prepare.
  sqlite3_finalize(stmt);
  check(code);
}

void ResponseCache::removeAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open()) return;
  check(sqlite3_exec(db_, "DELETE FROM response", nullptr, nullptr, nullptr));
}

// Works in two passes: it first collects the matching URLs, then deletes them in one transaction,
// so the table does not change under the running SELECT. `match` runs with the mutex held and must
// not call back into this cache, which would deadlock.
std::size_t ResponseCache::removeIf(const std::function<bool(const std::string& url)>& match) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open()) return 0;
  std::vector<std::string> doomed;
  sqlite3_stmt* stmt = nullptr;
  int code = sqlite3_prepare_v2(db_, "SELECT url FROM response", -1, &stmt, nullptr);
  if (code == SQLITE_OK) {
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::string url = columnText(stmt, 0);
      if (match(url)) doomed.push_back(std::move(url));
    }
  }
  sqlite3_finalize(stmt);
  if (!check(code)) return 0;
  std::size_t removed = 0;
  code = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  if (!check(code)) return 0;
  code = sqlite3_prepare_v2(db_, "DELETE FROM response WHERE url = ?1", -1, &stmt, nullptr);
  if (code == SQLITE_OK) {
    for (const std::string& url : doomed) {
      sqlite3_bind_text(stmt, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
      code = sqlite3_step(stmt);
      sqlite3_reset(stmt);
      if (code != SQLITE_DONE) break;
      // Counts rows really deleted; a URL that another connection removed after the first pass
      // adds 0.
      removed += static_cast<std::size_t>(sqlite3_changes(db_));
    }
  }
  sqlite3_finalize(stmt);
  // With nothing to delete the loop does not run and `code` is still SQLITE_OK from the prepare;
  // after deletions it is SQLITE_DONE.
  bool ok = code == SQLITE_DONE || code == SQLITE_OK;
  int end = sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  if (!ok || !check(end)) {
    // A failed delete is examined only after the ROLLBACK, because check() may close the
    // connection the transaction belongs to. The result is then 0, whatever had been counted.
    check(code);
    return 0;
  }
  return removed;
}

// A database that cannot be opened or read counts as 0, the same as an empty one.
std::size_t ResponseCache::count() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open()) return 0;
  sqlite3_stmt* stmt = nullptr;
  std::size_t n = 0;
  int code = sqlite3_prepare_v2(db_, "SELECT count(*) FROM response", -1, &stmt, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) n = static_cast<std::size_t>(sqlite3_column_int64(stmt, 0));
  }
  sqlite3_finalize(stmt);
  check(code);
  return n;
}

}  // namespace platform::http
