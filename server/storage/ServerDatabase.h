#pragma once
// The server's own database: accounts, family members, exams, shopping items, the disease
// catalogue, registered devices, page votes, failed logins and password resets. On SQLite (a
// file, the default) or PostgreSQL (for several server processes sharing one database); every
// query is written once with "?" placeholders and bound values, in SQL both engines speak. Any
// request thread may use it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/storage/DatabaseEngine.h"
#include "server/storage/PostgresEngine.h"
#include "server/storage/ServerSchema.h"

namespace tavemo::server {

class ServerDatabase {
 public:
  using Row = DatabaseEngine::Row;
  using Rows = DatabaseEngine::Rows;
  using Values = DatabaseEngine::Values;

  // Opens (creating when missing) and brings the schema up to date; an empty disease
  // catalogue is filled from `diseaseSeed` (SQL of our own content) when that file exists.
  // Nothing, with `error`, for a file that is not a sound database.
  static std::unique_ptr<ServerDatabase> open(const std::filesystem::path& file,
                                              const std::filesystem::path& diseaseSeed, std::string& error);
  // The same on a PostgreSQL database named by a libpq connection string.
  static std::unique_ptr<ServerDatabase> openPostgres(const std::string& conninfo,
                                                      const std::filesystem::path& diseaseSeed, std::string& error,
                                                      int maxConnections = PostgresEngine::defaultConnections());
  ~ServerDatabase();
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  // "?" placeholders take `values` in order. Nothing (and lastError()) on failure. A value
  // compared with an integer column must be an integer's text: PostgreSQL refuses others.
  std::optional<Rows> query(const std::string& sql, const Values& values = {});
  bool execute(const std::string& sql, const Values& values = {});
  // The new row's id (0 when the statement added none), or nothing. For a table without an
  // id column of its own the number means nothing (SQLite's row id, 0 on PostgreSQL).
  std::optional<std::int64_t> insert(const std::string& sql, const Values& values = {});
  // Runs `body` in one serialisable transaction; rolled back when it answers false or throws.
  // On PostgreSQL a transaction that lost a race with another is run again: `body` must set
  // up whatever it fills in afresh each time.
  bool transaction(const std::function<bool()>& body);

  std::string lastError() const;
  DatabaseEngine::Kind engine() const { return engine_->kind(); }

  static constexpr int kSchemaVersion = ServerSchema::kVersion;

 private:
  explicit ServerDatabase(std::unique_ptr<DatabaseEngine> engine);
  static std::unique_ptr<ServerDatabase> prepared(std::unique_ptr<DatabaseEngine> engine, const std::string& name,
                                                  const std::filesystem::path& diseaseSeed, std::string& error);
  bool note(bool ok, const std::string& error);

  std::unique_ptr<DatabaseEngine> engine_;
  mutable std::mutex errorMutex_;
  std::string lastError_;
};

}  // namespace tavemo::server
