// The SQLite engine's readers beside its writer: what a read sees while a transaction is open,
// and many threads reading while one writes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "server/storage/SqliteEngine.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

using server::SqliteEngine;

class SqliteEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    engine = SqliteEngine::open(env.root() / "pool.db", error);
    ASSERT_TRUE(engine) << error;
    ASSERT_TRUE(engine->runScript("CREATE TABLE notes (n INTEGER);"
                                  "CREATE TABLE balances (id INTEGER PRIMARY KEY, amount INTEGER);"
                                  "INSERT INTO balances VALUES (1, 100), (2, 0);"
                                  "CREATE TABLE commits (n INTEGER);"
                                  "INSERT INTO commits VALUES (0);",
                                  error))
        << error;
  }

  // The one value a query answers, from whichever connection the engine chooses.
  std::string one(const std::string& sql) {
    SqliteEngine::Rows rows;
    std::string error;
    if (!engine->run(sql, {}, &rows, nullptr, error)) return "error: " + error;
    return rows.empty() ? "<none>" : rows.front().begin()->second;
  }
  bool exec(const std::string& sql) {
    std::string error;
    return engine->run(sql, {}, nullptr, nullptr, error);
  }
  // The same query from another thread: a reader of the pool rather than this thread's own.
  std::future<std::string> elsewhere(const std::string& sql) {
    return std::async(std::launch::async, [this, sql] { return one(sql); });
  }

  TestEnvironment env;
  std::unique_ptr<SqliteEngine> engine;
};

TEST_F(SqliteEngineTest, OtherThreadsSeeOnlyCommittedChanges) {
  std::string error;
  std::future<std::string> outside;  // outlives the transaction, which a waiting read needs to end
  ASSERT_TRUE(engine->transaction([&] {
    if (!exec("INSERT INTO notes VALUES (1)")) return false;
    EXPECT_EQ(one("SELECT COUNT(*) FROM notes"), "1") << "a transaction reads its own changes";
    outside = elsewhere("SELECT COUNT(*) FROM notes");
    // A reader must not wait for the transaction (the old single connection did, for ever here).
    if (outside.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "a read waited for the open transaction";
      return true;
    }
    EXPECT_EQ(outside.get(), "0");
    return true;
  }, error)) << error;
  EXPECT_EQ(elsewhere("SELECT COUNT(*) FROM notes").get(), "1");

  // Undone changes are never seen.
  EXPECT_FALSE(engine->transaction([&] { return exec("INSERT INTO notes VALUES (2)") && false; }, error));
  EXPECT_EQ(elsewhere("SELECT COUNT(*) FROM notes").get(), "1");

  // A statement that starts like a read but writes goes to the writer.
  EXPECT_TRUE(exec("WITH x AS (SELECT 3 AS n) INSERT INTO notes SELECT n FROM x"));
  EXPECT_EQ(elsewhere("SELECT SUM(n) FROM notes").get(), "4");
  // Wrong SQL fails with the reason, wherever it would have run.
  EXPECT_EQ(one("SELECT missing FROM notes"), "error: no such column: missing");
}

// The writer moves amounts between two rows and counts its commits, one transaction at a
// time, until every reader has read its share; each read must find the total whole and at
// least the commits made before it began.
TEST_F(SqliteEngineTest, ManyThreadsReadWhileOneWrites) {
  constexpr int kReaders = 8, kReads = 300;
  std::atomic<int> committed{0}, readersDone{0};
  std::thread writer([&] {
    std::string error;
    for (int n = 1; readersDone.load() < kReaders; ++n) {
      bool ok = engine->transaction([&] {
        return exec("UPDATE balances SET amount = amount - 1 WHERE id = 1") &&
               exec("UPDATE balances SET amount = amount + 1 WHERE id = 2") && exec("UPDATE commits SET n = n + 1");
      }, error);
      ASSERT_TRUE(ok) << error;
      committed.store(n);
    }
  });
  std::vector<std::thread> readers;
  std::vector<int> torn(kReaders, 0), stale(kReaders, 0);
  for (int r = 0; r < kReaders; ++r)
    readers.emplace_back([&, r] {
      for (int i = 0; i < kReads; ++i) {
        const int before = committed.load();
        SqliteEngine::Rows rows;
        std::string error;
        if (!engine->run("SELECT (SELECT SUM(amount) FROM balances) AS total, (SELECT n FROM commits) AS n", {}, &rows,
                         nullptr, error) ||
            rows.size() != 1 || rows[0].at("total") != "100")
          ++torn[r];
        else if (std::stoi(rows[0].at("n")) < before)
          ++stale[r];
      }
      ++readersDone;
    });
  for (auto& t : readers) t.join();
  writer.join();
  EXPECT_EQ(torn, std::vector<int>(kReaders, 0));
  EXPECT_EQ(stale, std::vector<int>(kReaders, 0));
}

}  // namespace
}  // namespace tavemo::test
