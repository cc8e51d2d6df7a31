#pragma once
// The engine for more than one server process: a PostgreSQL database reached through libpq.
// A pool of connections serves the request threads in the order they came; a transaction
// keeps its connection for the thread that runs it. Transactions are serialisable and run
// again (a few times, after a short random pause) when the database refuses one for a
// conflict with another transaction, so concurrent processes never both apply what only one
// of them may.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/ConnectionPool.h"
#include "server/storage/DatabaseEngine.h"

namespace tavemo::server {

class PostgresEngine : public DatabaseEngine {
 public:
  static constexpr int kMaxAttempts = 12;
  // Twice the cores (at least 4): the request threads' statements keep that many busy while
  // the database's own processes share the same processors.
  static int defaultConnections();

  // `conninfo`: a libpq connection string ("postgresql://…" or "host=… dbname=…"). Connects once
  // to check it; nothing, with `error`, when that fails.
  static std::unique_ptr<PostgresEngine> connect(const std::string& conninfo, std::string& error,
                                                 int maxConnections = defaultConnections());
  ~PostgresEngine() override;

  // Whether a database setting names a PostgreSQL database rather than a file.
  static bool isConninfo(const std::string& location);
  // "?" placeholders as "$1", "$2" …, leaving quoted text, quoted names and comments alone.
  static std::string numberedPlaceholders(const std::string& sql);

  Kind kind() const override { return Kind::Postgres; }
  bool run(const std::string& sql, const Values& values, Rows* rows, std::int64_t* newId,
           std::string& error) override;
  bool transaction(const std::function<bool()>& body, std::string& error) override;
  bool schemaTransaction(const std::function<bool()>& body, std::string& error) override;
  std::optional<int> schemaVersion(std::string& error) override;
  bool setSchemaVersion(int version, std::string& error) override;
  std::string schemaText(const std::string& sql) const override;
  bool runScript(const std::string& sql, std::string& error) override;

  struct Connection;

 private:
  PostgresEngine(std::string conninfo, int maxConnections);
  Connection* acquire(std::string& error);
  void release(Connection* connection);
  Connection* current() const;
  bool inTransaction(const char* begin, const std::function<bool()>& body, bool retry, std::string& error);
  std::optional<std::string> identityColumn(Connection& connection, const std::string& table, std::string& error);

  std::string conninfo_;
  ConnectionPool<Connection> pool_;
  std::mutex identityMutex_;
  std::map<std::string, std::string> identity_;  // table → its generated id column ("" for none)
};

}  // namespace tavemo::server
