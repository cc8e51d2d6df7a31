#pragma once
// The server's own SQLite database: accounts, family members, exams, shopping items, the
// disease catalogue, registered devices, page votes, failed logins and password resets. One connection, its statements
// serialised by a lock, so any request thread may use it. Values are always bound.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavemo::server {

class ServerDatabase {
 public:
  using Row = std::map<std::string, std::string>;  // column → text ("" for NULL)
  using Rows = std::vector<Row>;
  using Values = std::vector<std::string>;

  // Opens (creating when missing) and brings the schema up to date; an empty disease
  // catalogue is filled from `diseaseSeed` (SQL of our own content) when that file exists.
  // Nothing, with `error`, for a file that is not a sound database.
  static std::unique_ptr<ServerDatabase> open(const std::filesystem::path& file,
                                              const std::filesystem::path& diseaseSeed, std::string& error);
  ~ServerDatabase();
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  // "?" placeholders take `values` in order. Nothing (and lastError()) on failure.
  std::optional<Rows> query(const std::string& sql, const Values& values = {});
  bool execute(const std::string& sql, const Values& values = {});
  // The new row's id, or nothing.
  std::optional<std::int64_t> insert(const std::string& sql, const Values& values = {});
  // Runs `body` in one transaction; rolled back when it answers false or throws.
  bool transaction(const std::function<bool()>& body);

  std::string lastError() const;

  static constexpr int kSchemaVersion = 2;

 private:
  explicit ServerDatabase(sqlite3* db);
  bool run(const std::string& sql, const Values& values, Rows* rows);
  bool migrate(const std::filesystem::path& diseaseSeed);
  sqlite3_stmt* statement(const std::string& sql);

  mutable std::recursive_mutex mutex_;
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::string lastError_;
};

}  // namespace tavemo::server
