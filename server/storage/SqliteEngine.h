#pragma once
// The embedded engine: one SQLite file, one connection whose statements are serialised by a
// lock, prepared statements kept per SQL text.

#include <filesystem>
#include <memory>
#include <mutex>

#include "server/storage/DatabaseEngine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavemo::server {

class SqliteEngine : public DatabaseEngine {
 public:
  // Opens (creating when missing) a file that is a sound database; nothing, with `error`, otherwise.
  static std::unique_ptr<SqliteEngine> open(const std::filesystem::path& file, std::string& error);
  ~SqliteEngine() override;

  Kind kind() const override { return Kind::Sqlite; }
  bool run(const std::string& sql, const Values& values, Rows* rows, std::int64_t* newId,
           std::string& error) override;
  bool transaction(const std::function<bool()>& body, std::string& error) override;
  bool schemaTransaction(const std::function<bool()>& body, std::string& error) override {
    return transaction(body, error);
  }
  std::optional<int> schemaVersion(std::string& error) override;
  bool setSchemaVersion(int version, std::string& error) override;
  bool runScript(const std::string& sql, std::string& error) override;

 private:
  explicit SqliteEngine(sqlite3* db) : db_(db) {}
  sqlite3_stmt* statement(const std::string& sql, std::string& error);

  std::recursive_mutex mutex_;
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> statements_;
  int depth_ = 0;  // transactions open on the connection (the inner ones are part of the outermost)
};

}  // namespace tavemo::server
