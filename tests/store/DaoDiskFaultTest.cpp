// A dao transaction on a disk that fails under it: rolled back, reported once as "-1002",
// nothing of it kept, and the connection usable once the disk is good again.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/foundation/Analytics.h"
#include "store/dao.h"
#include "tests/support/FaultySqliteVfs.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;
using platform::Analytics;
using Op = test::FaultySqliteVfs::Op;

namespace {

std::vector<std::string> reports() {
  std::vector<std::string> messages;
  for (const auto& error : Analytics::shared().errors("-1002")) messages.push_back(error.message);
  return messages;
}

std::vector<std::string> names(dao& db) {
  std::vector<std::string> out;
  for (auto& row : db.selectFrom("item")) out.push_back(row["name"]);
  return out;
}

}  // namespace

TEST(DaoDiskFaultTest, ATransactionWhoseCommitFailsIsRolledBackAndReportedOnce) {
  struct Case {
    const char* label;
    const char* file;
    Journal journal;
    test::FaultySqliteVfs::Fault fault;
    bool commits;  // the fault is waited out
  };
  const Case cases[] = {
      {"write-ahead journal's write", "wal.db", Journal::WriteAhead, {.op = Op::Write, .pattern = "*/wal.db-wal"}, false},
      {"write-ahead journal's sync", "wal.db", Journal::WriteAhead, {.op = Op::Sync, .pattern = "*/wal.db-wal"}, false},
      {"rollback journal's sync", "rollback.db", Journal::Rollback,
       {.op = Op::Sync, .pattern = "*/rollback.db-journal"}, false},
      {"database write behind the rollback journal", "rollback.db", Journal::Rollback,
       {.op = Op::Write, .pattern = "*/rollback.db"}, false},
      // The write-ahead journal locks the file once, at the first read; the rollback journal
      // at every transaction.
      {"a lock refused once", "rollback.db", Journal::Rollback,
       {.op = Op::Lock, .pattern = "*/rollback.db", .times = 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::FaultySqliteVfs vfs;
    test::TestEnvironment env;
    dao db((env.root() / c.file).string(), c.journal);
    ASSERT_TRUE(db.executeWithResult("CREATE TABLE item (name TEXT NOT NULL);"));
    ASSERT_GT(db.insertInto("item", {{"name", "kept"}}), 0);

    vfs.inject(c.fault);
    // As a merge step runs: its own BEGIN, statements, COMMIT.
    ASSERT_TRUE(db.executeWithResult("BEGIN IMMEDIATE;"));
    ASSERT_GT(db.insertInto("item", {{"name", "step 1"}}), 0);
    ASSERT_GT(db.insertInto("item", {{"name", "step 2"}}), 0);
    EXPECT_EQ(db.executeWithResult("COMMIT;"), c.commits);
    // A whole transaction in one text, run again once after its rollback.
    EXPECT_EQ(db.executeWithResult("BEGIN; INSERT INTO item (name) VALUES ('script'); COMMIT;"), c.commits);
    vfs.clear();
    EXPECT_GT(vfs.failures(), 0);

    if (c.commits) {
      EXPECT_TRUE(reports().empty());
      EXPECT_EQ(names(db), (std::vector<std::string>{"kept", "step 1", "step 2", "script"}));
      continue;
    }
    auto messages = reports();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].starts_with("sql:COMMIT;,error:")) << messages[0];
    EXPECT_TRUE(messages[1].starts_with("sql:BEGIN; INSERT INTO item")) << messages[1];
    EXPECT_EQ(names(db), std::vector<std::string>{"kept"});
    ASSERT_GT(db.insertInto("item", {{"name", "after"}}), 0);
    dao reopened((env.root() / c.file).string());
    EXPECT_EQ(names(reopened), (std::vector<std::string>{"kept", "after"}));
  }
}

// A step's statements after a failed one used to run again outside its rolled-back
// transaction, each committing alone: the step was kept in part.
TEST(DaoDiskFaultTest, AStatementFailingInsideAnOpenTransactionUndoesTheWholeStep) {
  test::FaultySqliteVfs vfs;
  test::TestEnvironment env;
  dao db((env.root() / "step.db").string(), Journal::Rollback);
  ASSERT_TRUE(db.executeWithResult("CREATE TABLE item (name TEXT NOT NULL);"));
  ASSERT_TRUE(db.executeWithResult("CREATE TABLE other (name TEXT NOT NULL);"));
  ASSERT_GT(db.insertInto("item", {{"name", "kept"}}), 0);

  // The rollback journal takes the first page's old content as the step's first statement runs.
  vfs.inject({.op = Op::Write, .pattern = "*/step.db-journal", .times = 1});
  ASSERT_TRUE(db.executeWithResult("BEGIN IMMEDIATE;"));
  EXPECT_EQ(db.insertInto("item", {{"name", "step 1"}}), 0);
  EXPECT_EQ(db.insertInto("other", {{"name", "step 2"}}), 0);
  db.execute("UPDATE item SET name = 'changed'");
  EXPECT_TRUE(db.selectFrom("item").empty());
  EXPECT_FALSE(db.executeWithResult("COMMIT;"));
  EXPECT_EQ(vfs.failures(), 1);

  EXPECT_EQ(names(db), std::vector<std::string>{"kept"});
  EXPECT_TRUE(db.selectFrom("other").empty());
  // The failed statement and the step's end are reported; the statements refused between are not.
  auto messages = reports();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].starts_with("sql:INSERT INTO `item`")) << messages[0];
  EXPECT_TRUE(messages[1].starts_with("sql:COMMIT;,error:the transaction was rolled back")) << messages[1];

  // The next step runs as usual, and so do statements outside any.
  ASSERT_TRUE(db.executeWithResult("BEGIN IMMEDIATE;"));
  EXPECT_GT(db.insertInto("other", {{"name", "next step"}}), 0);
  EXPECT_TRUE(db.executeWithResult("COMMIT;"));
  EXPECT_GT(db.insertInto("item", {{"name", "alone"}}), 0);
  EXPECT_EQ(names(db), (std::vector<std::string>{"kept", "alone"}));
  EXPECT_EQ(db.selectFrom("other").size(), 1u);
}

TEST(DaoDiskFaultTest, TheFaultLayerIsTheDefaultOnlyWhileItLives) {
  sqlite3_vfs* before = sqlite3_vfs_find(nullptr);
  test::TestEnvironment env;
  dao db((env.root() / "item.db").string());
  {
    test::FaultySqliteVfs vfs;
    EXPECT_NE(sqlite3_vfs_find(nullptr), before);
    ASSERT_TRUE(db.executeWithResult("CREATE TABLE item (name TEXT NOT NULL);"));  // opened through it
    vfs.inject({.op = Op::Write, .pattern = "*/item.db*"});
  }
  EXPECT_EQ(sqlite3_vfs_find(nullptr), before);
  // The connection outlives the layer and goes on without its faults.
  EXPECT_GT(db.insertInto("item", {{"name", "after"}}), 0);
  EXPECT_EQ(names(db), std::vector<std::string>{"after"});
}
