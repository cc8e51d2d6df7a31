#pragma once
// Spoils one page of a table in a real SQLite file, as a failing flash cell would (for tests
// and the benchmark of the repair).

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavemo::test {

// Folds the write-ahead log into `file` (no connection may be open on it) and overwrites the
// `index`-th leaf page of `table`, in key order, with garbage. The page's number; 0 when the
// file cannot be opened or written or the table has no such page.
inline long damageLeafPage(const std::filesystem::path& file, const std::string& table, std::size_t index) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return 0;
  }
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  std::vector<long> leaves;
  long pageSize = 0;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path", -1, &stmt,
                     nullptr);
  sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(stmt) == SQLITE_ROW) leaves.push_back(sqlite3_column_int64(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr);
  if (sqlite3_step(stmt) == SQLITE_ROW) pageSize = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);  // the last connection: the log is gone with it
  if (index >= leaves.size() || pageSize <= 0) return 0;
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp((leaves[index] - 1) * pageSize);
  out.write(std::string(static_cast<std::size_t>(pageSize), '\xa5').data(), pageSize);
  out.flush();
  return out.good() ? leaves[index] : 0;
}

}  // namespace tavemo::test
