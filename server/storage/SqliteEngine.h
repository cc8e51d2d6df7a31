#pragma once
// The embedded engine: one SQLite file in WAL mode. One writer connection, whose statements
// and transactions are serialised by a lock, and beside it a pool of read-only connections
// that answer plain SELECTs side by side; each sees the last committed state, never a
// transaction half applied. A thread inside a transaction reads on the writer, so it sees its
// own changes. Prepared statements are kept per connection and SQL text.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/storage/DatabaseEngine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavemo::server {

class SqliteEngine : public DatabaseEngine {
 public:
  // Opens (creating when missing) a file that is a sound database; nothing, with `error`,
  // otherwise. At most `readers` read-only connections are opened, as reads need them.
  static std::unique_ptr<SqliteEngine> open(const std::filesystem::path& file, std::string& error,
                                            int readers = defaultReaders());
  ~SqliteEngine() override;

  // Four per core. A thread holding a reader may lose its processor to another, and the reads
  // queued behind it would wait that long; with more readers than cores the reads wait for a
  // processor instead, fairly.
  static int defaultReaders();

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
  // A connection and the statements prepared on it.
  struct Connection {
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> statements;
    ~Connection();
    sqlite3_stmt* statement(const std::string& sql, std::string& error);
  };

  SqliteEngine(std::filesystem::path file, sqlite3* writer, int readers);
  static bool step(Connection& c, sqlite3_stmt* stmt, const Values& values, Rows* rows, std::int64_t* newId,
                   std::string& error);
  // A reader of the pool, opened when every open one is busy and there is room; nothing when
  // none can be opened (the writer reads then).
  Connection* leaseReader();
  void giveBack(Connection* reader);

  const std::filesystem::path file_;
  std::recursive_mutex writerMutex_;
  Connection writer_;
  int depth_ = 0;  // transactions open on the writer (the inner ones are part of the outermost)
  std::atomic<std::thread::id> transactionThread_{};  // the thread they belong to

  std::mutex readersMutex_;
  int room_;  // readers that may still be opened (none once one failed to open)
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::vector<Connection*> idleReaders_;
};

}  // namespace tavemo::server
