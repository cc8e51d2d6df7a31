#pragma once
// What the server's database needs of a storage engine: statements with "?" placeholders and
// text values, transactions, and the few schema operations that differ between engines. The
// schema itself and every query are written once (ServerSchema, the handlers); an engine only
// translates its dialect.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavemo::server {

class DatabaseEngine {
 public:
  using Row = std::map<std::string, std::string>;  // column → text ("" for NULL)
  using Rows = std::vector<Row>;
  using Values = std::vector<std::string>;

  enum class Kind { Sqlite, Postgres };

  virtual ~DatabaseEngine() = default;
  virtual Kind kind() const = 0;

  // One statement; `rows` takes what it answers. With `newId`, an insert also answers the new
  // row's id (0 when it added none or the table has no generated id).
  virtual bool run(const std::string& sql, const Values& values, Rows* rows, std::int64_t* newId,
                   std::string& error) = 0;
  // Runs `body` in one serialisable transaction; rolled back when it answers false or throws.
  // A transaction begun inside another on the same thread is part of the outer one. An engine
  // whose transactions can fail on a conflict with another process runs `body` again, so a body
  // must start from the same state each time.
  virtual bool transaction(const std::function<bool()>& body, std::string& error) = 0;

  // Schema upgrades: `body` runs in a transaction that holds off every other process's upgrade
  // of the same database until it ends, and sees what they committed before it.
  virtual bool schemaTransaction(const std::function<bool()>& body, std::string& error) = 0;
  virtual std::optional<int> schemaVersion(std::string& error) = 0;
  virtual bool setSchemaVersion(int version, std::string& error) = 0;
  // A schema statement written for SQLite, in this engine's own terms.
  virtual std::string schemaText(const std::string& sql) const { return sql; }
  // Several statements of our own content, without values.
  virtual bool runScript(const std::string& sql, std::string& error) = 0;
};

}  // namespace tavemo::server
