/*
 * Fills a fresh database with the rows that can still be read from a damaged one. copyReadableRows
 * opens both files, starts one transaction on the fresh one and gives each table that qualifies to
 * a TableCopy. There scanFrom copies rows until damage stops it, and firstReadableAbove probes for
 * the next rowid where the scan can go on. Damage only costs rows, but a failed write or any other
 * read error during a copy rolls back every table.
 */
#include "store/DatabaseSalvage.h"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tavemo {

namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();

// The low byte is the primary result code, so extended codes count too: 779 & 0xff is 11,
// SQLITE_CORRUPT.
bool isCorrupt(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// Names come from the damaged file's own schema, so they are always quoted.
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

Database open(const std::string& path, int flags, std::string& error) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Owned before the result is checked, because SQLite can hand back a handle even when opening
  // fails, and it must be closed once its message is read.
  Database db(raw);
  if (rc != SQLITE_OK) {
    error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    return nullptr;
  }
  sqlite3_busy_timeout(raw, 1000);
  return db;
}

Statement prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  return Statement(raw);
}

// The first column of every row, or nothing when the statement fails.
std::optional<std::vector<std::string>> firstColumn(sqlite3* db, const std::string& sql, const std::string& bound = "") {
  Statement stmt = prepare(db, sql);
  if (!stmt) return std::nullopt;
  if (sqlite3_bind_parameter_count(stmt.get()) > 0)
    sqlite3_bind_text(stmt.get(), 1, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
  std::vector<std::string> values;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
    values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  // A list cut short by an error is dropped whole, so a partly read schema is not taken for a
  // complete one.
  if (rc != SQLITE_DONE) return std::nullopt;
  return values;
}

bool run(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// One table's readable rows from the damaged file into the fresh one.
class TableCopy {
 public:
  // Needs at least one column: substr(2) below cuts the leading comma and space and would throw on
  // an empty list. For columns id and name the scan yields three values, rowid first, and the
  // insert has three marks.
  TableCopy(sqlite3* from, sqlite3* to, const std::string& table, const std::vector<std::string>& columns)
      : from_(from), to_(to), table_(table) {
    std::string list, marks;
    for (const std::string& column : columns) {
      list += ", " + quoted(column);
      marks += ", ?";
    }
    scan_ = prepare(from_, "SELECT rowid" + list + " FROM " + quoted(table_) + " WHERE rowid >= ? ORDER BY rowid");
    probe_ = prepare(from_, "SELECT rowid FROM " + quoted(table_) + " WHERE rowid >= ? ORDER BY rowid LIMIT 1");
    // OR IGNORE passes over a row that breaks a uniqueness or NOT NULL rule of the fresh table
    // instead of failing the salvage.
    insert_ = prepare(to_, "INSERT OR IGNORE INTO " + quoted(table_) + " (rowid" + list + ") VALUES (?" + marks + ")");
    if (!scan_ || !probe_) {
      // A table without rowids is read in one pass, up to its first unreadable page.
      scan_ = prepare(from_, "SELECT " + list.substr(2) + " FROM " + quoted(table_));
      insert_ = prepare(to_, "INSERT OR IGNORE INTO " + quoted(table_) + " (" + list.substr(2) + ") VALUES (" +
                                 marks.substr(2) + ")");
      byRowid_ = false;
    }
  }

  // False when the fresh file could not take a row (or the damaged one failed other than by
  // damage): the whole salvage is then abandoned.
  bool run(DatabaseSalvage::Outcome& outcome) {
    if (!scan_ || !insert_) {
      outcome.error = "cannot read or write table " + table_ + ": " + sqlite3_errmsg(scan_ ? to_ : from_);
      return false;
    }
    // Damaged counts as success here: without rowids there is no place to resume from, and the
    // rows read so far are kept.
    if (!byRowid_) return scanFrom(kLowest, outcome) != Scan::Failed;
    std::int64_t from = kLowest;
    for (;;) {
      std::optional<std::int64_t> last;
      Scan scan = scanFrom(from, outcome, &last);
      if (scan == Scan::Done) return true;
      if (scan == Scan::Failed) return false;
      ++outcome.stretchesSkipped;
      // The page after the last row read failed, or the row at `from` itself did.
      std::int64_t bad = last ? *last : from;
      // The result lies above bad, and bad is never below from, so every round moves up and the
      // loop ends.
      std::optional<std::int64_t> next = firstReadableAbove(bad, outcome);
      // With no error set, the search merely ran out of rowids, and the table is finished with
      // what was read.
      if (!next) return outcome.error.empty();
      from = *next;
    }
  }

 private:
  enum class Scan { Done, Damaged, Failed };

  Scan scanFrom(std::int64_t from, DatabaseSalvage::Outcome& outcome, std::optional<std::int64_t>* last = nullptr) {
    sqlite3_stmt* scan = scan_.get();
    // The statement may still stand where the last stretch stopped, and a parameter can be bound
    // only after a reset.
    sqlite3_reset(scan);
    if (byRowid_) sqlite3_bind_int64(scan, 1, from);
    const int columns = sqlite3_column_count(scan);
    int rc;
    while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
      sqlite3_stmt* insert = insert_.get();
      sqlite3_reset(insert);
      // Values are handed over without a detour through text, so blobs and nulls survive. Columns
      // count from 0, parameters from 1.
      for (int c = 0; c < columns; ++c) sqlite3_bind_value(insert, c + 1, sqlite3_column_value(scan, c));
      if (sqlite3_step(insert) != SQLITE_DONE) {
        outcome.error = "cannot write table " + table_ + ": " + sqlite3_errmsg(to_);
        return Scan::Failed;
      }
      ++outcome.rowsCopied;
      if (last) *last = sqlite3_column_int64(scan, 0);  // the rowid, first in a scan by rowid
    }
    if (rc == SQLITE_DONE) return Scan::Done;
    if (isCorrupt(rc)) return Scan::Damaged;
    outcome.error = "cannot read table " + table_ + ": " + sqlite3_errmsg(from_);
    return Scan::Failed;
  }

  // 1: a seek to `rowid` works, 0: it meets a damaged page, -1: the file failed otherwise.
  int readableAt(std::int64_t rowid, DatabaseSalvage::Outcome& outcome) {
    sqlite3_stmt* probe = probe_.get();
    sqlite3_reset(probe);
    sqlite3_bind_int64(probe, 1, rowid);
    int rc = sqlite3_step(probe);
    // SQLITE_DONE means no row lies at or above rowid and no damage was met; the next scan from
    // there then ends at once.
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return 1;
    if (isCorrupt(rc)) return 0;
    outcome.error = "cannot read table " + table_ + ": " + sqlite3_errmsg(from_);
    return -1;
  }

  // The lowest rowid above `bad` whose seek works: steps growing twofold until one does, then
  // halving back to the edge of the damaged stretch. Nothing when none does.
  std::optional<std::int64_t> firstReadableAbove(std::int64_t bad, DatabaseSalvage::Outcome& outcome) {
    // Doubling keeps the number of probes small: a damaged stretch of a million rowids takes about
    // 20 of them.
    std::uint64_t step = 1;
    std::int64_t good = bad;
    for (;;) {
      if (bad == kHighest) return std::nullopt;
      std::int64_t room = kHighest - bad;
      std::int64_t candidate = step > static_cast<std::uint64_t>(room) ? kHighest : bad + static_cast<std::int64_t>(step);
      int readable = readableAt(candidate, outcome);
      if (readable < 0) return std::nullopt;
      if (readable > 0) {
        good = candidate;
        break;
      }
      bad = candidate;
      step *= 2;
    }
    // Throughout, good is a rowid whose seek worked, and bad is a lower one that is damaged or
    // already dealt with. With damage at 41 to 60 after row 40, the steps above try 41, 43, 47, 55
    // and 71; the halving then tries 63, 59, 61 and 60, and the answer is 61.
    while (good - bad > 1) {
      std::int64_t middle = bad + (good - bad) / 2;
      int readable = readableAt(middle, outcome);
      if (readable < 0) return std::nullopt;
      (readable > 0 ? good : bad) = middle;
    }
    return good;
  }

  sqlite3* from_;
  sqlite3* to_;
  std::string table_;
  bool byRowid_ = true;
  Statement scan_, probe_, insert_;
};

}  // namespace

DatabaseSalvage::Outcome DatabaseSalvage::copyReadableRows(const std::string& damagedPath, const std::string& freshPath) {
  Outcome outcome;
  Database from = open(damagedPath, SQLITE_OPEN_READONLY, outcome.error);
  if (!from) return outcome;
  Database to = open(freshPath, SQLITE_OPEN_READWRITE, outcome.error);
  if (!to) return outcome;
  const std::string tables = "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  auto damagedTables = firstColumn(from.get(), tables);
  if (!damagedTables) {
    outcome.error = std::string("cannot read the damaged schema: ") + sqlite3_errmsg(from.get());
    return outcome;
  }
  if (!run(to.get(), "BEGIN IMMEDIATE;", outcome.error)) return outcome;
  for (const std::string& table : *damagedTables) {
    auto freshColumns = firstColumn(to.get(), "SELECT name FROM pragma_table_info(?)", table);
    auto damagedColumns = firstColumn(from.get(), "SELECT name FROM pragma_table_info(?)", table);
    auto filled = firstColumn(to.get(), "SELECT 1 FROM " + quoted(table) + " LIMIT 1");
    // Unknown to the current schema, or unreadable: it stays in the set-aside file only.
    if (!freshColumns || freshColumns->empty() || !damagedColumns || !filled || !filled->empty()) continue;
    // Only columns both tables have are copied, in the fresh table's order. With id, name, note in
    // the fresh table and id, name, old in the damaged one, id and name are copied, note takes its
    // default and old is dropped.
    std::vector<std::string> shared;
    for (const std::string& column : *freshColumns)
      for (const std::string& known : *damagedColumns)
        if (column == known) shared.push_back(column);
    if (shared.empty()) continue;
    // The temporary is destroyed as soon as the condition is evaluated, so its statements are
    // finalized before the ROLLBACK or COMMIT.
    if (!TableCopy(from.get(), to.get(), table, shared).run(outcome)) {
      // A separate string keeps the rollback's message from replacing the error that caused it.
      std::string ignored;
      run(to.get(), "ROLLBACK;", ignored);
      return outcome;
    }
  }
  outcome.ok = run(to.get(), "COMMIT;", outcome.error);
  if (!outcome.ok) {
    std::string ignored;
    run(to.get(), "ROLLBACK;", ignored);
  }
  return outcome;
}

}  // namespace tavemo
