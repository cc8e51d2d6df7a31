#pragma once
// The only code that talks to SQLite. Builds statements from a table name and maps of
// column → value, runs them with a retry, collects rows as column → text maps, rolls back
// and reports a persistent failure, and migrates the schema.
//
// Values never enter SQL text: the builders bind them as parameters. The make…Sql class
// operations still answer the quoted text form, for display and for callers that log it.

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavemo {

// One database row: column name → the column's text ("" for NULL).
using RowMap = std::map<std::string, std::string>;
using Rows = std::vector<RowMap>;

// A value for a statement: text as given, numbers in their default text form.
class SqlValue {
 public:
  SqlValue(std::string text) : text_(std::move(text)), isString_(true) {}
  SqlValue(const char* text) : text_(text ? text : ""), isString_(true) {}
  template <class N, std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>, int> = 0>
  SqlValue(N number) : text_(numberText(number)), isString_(false) {}

  const std::string& text() const { return text_; }
  bool isString() const { return isString_; }
  // The value between single quotes, quotes in strings doubled.
  std::string quoted() const;

 private:
  template <class N>
  static std::string numberText(N n) {
    if constexpr (std::is_integral_v<N>) return std::to_string(n);
    else return doubleText(static_cast<double>(n));
  }
  static std::string doubleText(double d);
  std::string text_;
  bool isString_;
};

using ValueMap = std::map<std::string, SqlValue>;
using SqlParams = std::vector<SqlValue>;

// How a connection sets the file's journal. The app's working copy runs on the write-ahead
// journal; a file opened by path (a tool looking at the shipped resource) keeps its own.
enum class Journal { AsFound, WriteAhead, Rollback };

class dao {
 public:
  // Computes databasePath in the documents folder and copies the shipped "tavemo.db"
  // there when no file exists yet (a failed copy is ignored). Runs on the write-ahead journal.
  dao();
  // A database at an explicit path, nothing copied (tools and tests).
  explicit dao(std::string databasePath, Journal journal = Journal::AsFound);
  ~dao();
  dao(const dao&) = delete;
  dao& operator=(const dao&) = delete;

  enum class Health { Ready, Replaced, Repaired, Unrepaired, TooNew };
  // At launch, before the app database is used: a file that is not a database or has lost
  // its tables is moved aside (kept, never deleted) and a fresh copy of the shipped one put in
  // its place (Replaced). A database of a schema version above `knownVersion` is left as it is
  // and no dao of this environment opens it (TooNew). One that fails SQLite's quick check has
  // its readable rows, change marks included, copied into a fresh database of the current
  // schema, which then takes its place while the damaged file is moved aside (Repaired); when
  // that cannot be done (no space, a failing disk), the damaged file stays where it was and,
  // like a newer one, is not opened in this run (Unrepaired).
  static Health prepareDatabase(int knownVersion);

  // The current environment's shared instance, made on first use.
  static std::shared_ptr<dao> getInstance();

  const std::string& databaseName() const { return databaseName_; }
  const std::string& databasePath() const { return databasePath_; }
  // Rows appended by execute() on this object.
  Rows result() const;

  std::int32_t insertInto(const std::string& table, const ValueMap& keyAndValues);
  static std::string makeInsertIntoSql(const std::string& table, const ValueMap& keyAndValues);
  Rows selectFrom(const std::string& table);
  Rows selectFrom(const std::string& table, const ValueMap& where);
  void update(const std::string& table, const ValueMap& set, const ValueMap& where);
  void deleteFrom(const std::string& table);
  void deleteFrom(const std::string& table, const ValueMap& where);
  static std::string makeDeleteFromSql(const std::string& table, const std::optional<ValueMap>& where);
  static std::string makeSelectFromSql(const std::string& table, const std::optional<ValueMap>& where);
  static std::string makeUpdateSql(const std::string& table, const ValueMap& set, const ValueMap& where);

  // Complete SQL text, with optional bound parameters ("?" in the text).
  std::optional<Rows> executeQuery(const std::optional<std::string>& sql, const SqlParams& params = {});
  void execute(const std::string& sql, const SqlParams& params = {});
  bool executeWithResult(const std::string& sql, const SqlParams& params = {});
  std::int32_t insertExecute(const std::string& sql, const SqlParams& params = {});

  // Prepared statements kept for reuse, and how many were prepared over this object's life.
  struct CacheStats {
    std::size_t cached = 0;
    std::size_t prepared = 0;
  };
  CacheStats statementCacheStats() const;
  // Statements run again because another connection still held the write lock after the busy
  // timeout. Read without the object's lock, so a test can watch a writer that is waiting.
  std::size_t busyRetries() const { return busyRetries_.load(); }

  std::string getDBVersion();
  // 1 = already at that version, 0 = migrated, 2 = migration failed (nothing applied).
  int DBVersionUpdateTo(const std::string& version);

 private:
  struct RunOutcome {
    bool ok = true;
    std::string error;
    bool refused = false;  // not run: its transaction had already been rolled back
  };
  enum class Retry { Again, AfterRollback };
  RunOutcome attemptLocked(const std::string& sql, const SqlParams& params, Rows* rows, Retry retry);
  void reportUnlessRefusedLocked(const std::string& sql, const RunOutcome& outcome);
  bool openLocked();
  void configureLocked();
  void closeLocked();
  RunOutcome runLocked(const std::string& sql, const SqlParams& params, Rows* rows);
  sqlite3_stmt* cachedStatementLocked(const std::string& sql, std::string& error, bool& fromCache);
  void dropStatementLocked(const std::string& sql);
  void reportLocked(const std::string& sql, const std::string& error);
  void rollbackLocked();
  Rows queryLocked(const std::string& sql, const SqlParams& params, bool appendToResult);

  std::string databaseName_;
  std::string databasePath_;
  Journal journal_ = Journal::WriteAhead;
  bool journalSet_ = false;
  // A statement failed inside a transaction an earlier call opened, and the transaction was
  // rolled back: its later statements are refused until it is ended.
  bool transactionLost_ = false;
  mutable std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  // Most recently used first; the map points into the list.
  using CachedStatement = std::pair<std::string, sqlite3_stmt*>;
  std::list<CachedStatement> lru_;
  std::unordered_map<std::string, std::list<CachedStatement>::iterator> statements_;
  std::size_t prepared_ = 0;
  std::atomic<std::size_t> busyRetries_{0};
  Rows result_;
};

}  // namespace tavemo
