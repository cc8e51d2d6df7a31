/*
 * Opens a storage engine, upgrades its schema and then passes SQL from the request threads to it.
 * Both open functions hand their engine to one shared routine, so no object exists until the
 * upgrade has succeeded. After that, each call collects its error text locally and records a
 * failure in one message shared by all threads.
 */
#include "server/storage/ServerDatabase.h"

#include "server/storage/PostgresEngine.h"
#include "server/storage/SqliteEngine.h"

namespace tavemo::server {

namespace fs = std::filesystem;

ServerDatabase::ServerDatabase(std::unique_ptr<DatabaseEngine> engine) : engine_(std::move(engine)) {}

ServerDatabase::~ServerDatabase() = default;

std::unique_ptr<ServerDatabase> ServerDatabase::prepared(std::unique_ptr<DatabaseEngine> engine,
                                                         const std::string& name, const fs::path& diseaseSeed,
                                                         std::string& error) {
  // The engine's opener ran while the arguments were evaluated, so `error` already holds its
  // reason and stays as it is.
  if (!engine) return nullptr;
  std::string failure;
  if (!ServerSchema::upgrade(*engine, diseaseSeed, failure)) {
    // A database at version 6, with this server at 5, gives "PostgreSQL database: schema version 6
    // is newer than this server's".
    error = name + ": " + failure;
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<ServerDatabase>(new ServerDatabase(std::move(engine)));
}

std::unique_ptr<ServerDatabase> ServerDatabase::open(const fs::path& file, const fs::path& diseaseSeed,
                                                     std::string& error) {
  return prepared(SqliteEngine::open(file, error), file.string(), diseaseSeed, error);
}

std::unique_ptr<ServerDatabase> ServerDatabase::openPostgres(const std::string& conninfo, const fs::path& diseaseSeed,
                                                             std::string& error, int maxConnections) {
  // The connection string may hold a password: it appears in no message.
  return prepared(PostgresEngine::connect(conninfo, error, maxConnections), "PostgreSQL database", diseaseSeed, error);
}

// Passes `ok` through so callers can test it in place; a success leaves the earlier message
// standing.
bool ServerDatabase::note(bool ok, const std::string& error) {
  if (!ok) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    lastError_ = error;
  }
  return ok;
}

std::optional<ServerDatabase::Rows> ServerDatabase::query(const std::string& sql, const Values& values) {
  Rows rows;
  std::string error;
  if (!note(engine_->run(sql, values, &rows, nullptr, error), error)) return std::nullopt;
  return rows;
}

bool ServerDatabase::execute(const std::string& sql, const Values& values) {
  std::string error;
  return note(engine_->run(sql, values, nullptr, nullptr, error), error);
}

std::optional<std::int64_t> ServerDatabase::insert(const std::string& sql, const Values& values) {
  std::int64_t id = 0;
  std::string error;
  if (!note(engine_->run(sql, values, nullptr, &id, error), error)) return std::nullopt;
  return id;
}

bool ServerDatabase::transaction(const std::function<bool()>& body) {
  std::string error;
  bool ok = engine_->transaction(body, error);
  // A body that answered false has noted its own failure.
  if (!ok && !error.empty()) note(false, error);
  return ok;
}

// Returns a copy made under the lock; another thread's failure may have replaced the caller's own
// by then.
std::string ServerDatabase::lastError() const {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return lastError_;
}

}  // namespace tavemo::server
