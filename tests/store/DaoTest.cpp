/*
 * Covers the dao layer over SQLite: SQL building and quoting, result and error handling, the
 * statement cache, journal modes and use from several threads. Most tests use the shared instance
 * from the fixture; others construct their own dao to get a second, separate object on the same
 * file. Failed statements answer an empty or zero value and leave a report under code -1002 in
 * Analytics, so the number of reports is checked beside the answers.
 */
#include "store/dao.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <thread>

#include "platform/foundation/Analytics.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;
using platform::Analytics;

namespace {
class DaoTest : public ::testing::Test {
 protected:
  test::TestEnvironment env;
  // Initialised after env, because members are built in declaration order and the instance needs
  // the test folders in place.
  std::shared_ptr<dao> db = dao::getInstance();
  std::size_t reports() const { return Analytics::shared().errors("-1002").size(); }
};
}  // namespace

TEST_F(DaoTest, CopiesShippedDatabaseIntoDocuments) {
  EXPECT_EQ(db->databasePath(), (env.folders().documents / "tavemo.db").string());
  EXPECT_TRUE(std::filesystem::exists(db->databasePath()));
  EXPECT_FALSE(db->selectFrom("disease_list").empty());
  EXPECT_EQ(reports(), 0u);
}

TEST_F(DaoTest, QuotedNamesRoundTripAndBuildersAnswerTheQuotedText) {
  // The quote inside the name is doubled, and the number 1000 is written as quoted text.
  EXPECT_EQ(dao::makeInsertIntoSql("relations", {{"name", "O'Neil"}, {"rid", 1000}}),
            "INSERT INTO `relations` (`name`,`rid`) VALUES ('O''Neil','1000');");
  EXPECT_EQ(dao::makeDeleteFromSql("todo", ValueMap{{"id", "3"}}), "DELETE FROM `todo` WHERE `id`='3';");
  // No condition map means no WHERE clause, so this statement empties the table.
  EXPECT_EQ(dao::makeDeleteFromSql("todo", std::nullopt), "DELETE FROM `todo`;");
  // Columns come out in key order: uid is given first here, yet name leads.
  EXPECT_EQ(dao::makeSelectFromSql("user", ValueMap{{"uid", "7"}, {"name", "a"}}),
            "SELECT * from `user` where `name`='a' and `uid`='7'");
  EXPECT_EQ(dao::makeUpdateSql("user", {{"name", "x"}, {"tizhi", "B"}}, {{"uid", "7"}}),
            "UPDATE `user` SET `name`='x' , `tizhi`='B' WHERE `uid`='7';");

  db->insertInto("relations", {{"uid", "1"}, {"rid", "1000"}, {"name", "O'Neil"}});
  auto rows = db->selectFrom("relations", {{"name", "O'Neil"}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "O'Neil");
  // A value shaped like SQL stays a value.
  db->insertInto("relations", {{"uid", "1"}, {"rid", "1001"}, {"name", "x' OR '1'='1"}});
  EXPECT_EQ(db->selectFrom("relations", {{"name", "x' OR '1'='1"}}).size(), 1u);
  // If the quote ended the literal, the OR part would match every row; 0 rows shows it did not.
  EXPECT_EQ(db->selectFrom("relations", {{"name", "nobody' OR '1'='1"}}).size(), 0u);
}

TEST_F(DaoTest, ConditionMapsNumbersAndNulls) {
  db->insertInto("todo", {{"uid", "9"}, {"name", "米"}, {"order", 5}});
  db->insertInto("todo", {{"uid", "9"}, {"name", "面"}});
  db->execute("INSERT INTO todo (uid, name, note) VALUES ('9', 'null note', NULL);");
  EXPECT_EQ(db->selectFrom("todo").size(), 3u);
  // An empty condition map selects everything, just as leaving it out does.
  EXPECT_EQ(db->selectFrom("todo", {}).size(), 3u);
  EXPECT_TRUE(db->selectFrom("todo", {{"name", "盐"}}).empty());

  auto rice = db->selectFrom("todo", {{"name", "米"}});
  ASSERT_EQ(rice.size(), 1u);
  // Values come back as text, whatever type they were stored with.
  EXPECT_EQ(rice[0]["order"], "5");
  EXPECT_EQ(rice[0]["id"], "1");
  auto nulls = db->selectFrom("todo", {{"name", "null note"}});
  ASSERT_EQ(nulls.size(), 1u);
  // NULL reads as an empty string, so callers cannot tell the two apart.
  EXPECT_EQ(nulls[0]["note"], "");

  db->update("todo", {{"status", "1"}}, {{"name", "面"}});
  EXPECT_EQ(db->selectFrom("todo", {{"status", "1"}}).size(), 1u);
  db->deleteFrom("todo", {{"name", "米"}});
  EXPECT_EQ(db->selectFrom("todo").size(), 2u);
  db->deleteFrom("todo");
  EXPECT_TRUE(db->selectFrom("todo").empty());
  EXPECT_EQ(reports(), 0u);
}

TEST_F(DaoTest, InsertAnswersRowIdOrZero) {
  EXPECT_EQ(db->insertInto("todo", {{"name", "a"}}), 1);
  EXPECT_EQ(db->insertInto("todo", {{"name", "b"}}), 2);
  EXPECT_EQ(db->insertInto("no_such_table", {{"name", "c"}}), 0);
  EXPECT_EQ(reports(), 1u);
  auto report = Analytics::shared().errors("-1002").at(0);
  EXPECT_NE(report.message.find("sql:INSERT INTO `no_such_table`"), std::string::npos);
  EXPECT_NE(report.message.find(",error:no such table"), std::string::npos);
  // An insert that adds nothing answers 0, not the previous id.
  EXPECT_EQ(db->insertExecute("INSERT INTO todo (name) SELECT 'x' WHERE 0;"), 0);
}

TEST_F(DaoTest, FailedStatementsAnswerEmptyOrNoAndReportOnce) {
  EXPECT_TRUE(db->selectFrom("missing").empty());
  EXPECT_EQ(reports(), 1u);
  EXPECT_FALSE(db->executeWithResult("UPDATE missing SET a = 1;"));
  EXPECT_EQ(reports(), 2u);
  EXPECT_TRUE(db->executeWithResult("UPDATE todo SET name = 'x';"));
  // A missing statement gives no result but is not reported, so the count stays at 2.
  EXPECT_FALSE(db->executeQuery(std::nullopt).has_value());
  EXPECT_EQ(reports(), 2u);
  // A failure inside a transaction is rolled back, so the connection stays usable.
  db->execute("BEGIN; INSERT INTO todo (name) VALUES ('half'); INSERT INTO missing VALUES (1);");
  EXPECT_TRUE(db->selectFrom("todo", {{"name", "half"}}).empty());
  // Id 1 shows that the undone insert used up no id.
  EXPECT_EQ(db->insertInto("todo", {{"name", "after"}}), 1);
}

TEST_F(DaoTest, ExecuteAppendsToResultWhileQueriesReplaceIt) {
  db->insertInto("todo", {{"name", "a"}});
  db->execute("SELECT name FROM todo;");
  db->execute("SELECT name FROM todo;");
  // One row from each of the two execute calls.
  EXPECT_EQ(db->result().size(), 2u);
  auto rows = db->executeQuery(std::string("SELECT name FROM todo WHERE name = ?;"), {"a"});
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 1u);
  // The two rows gathered before are gone, replaced by the single row of this query.
  EXPECT_EQ(db->result().size(), 1u);
}

TEST_F(DaoTest, SharedInstanceGivesEveryThreadOnlyItsOwnRows) {
  EXPECT_EQ(dao::getInstance(), db);
  constexpr int kThreads = 8, kRounds = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([t, &wrong] {
      auto shared = dao::getInstance();
      std::string uid = "u" + std::to_string(t);
      for (int i = 0; i < kRounds; ++i) {
        shared->insertInto("todo", {{"uid", uid}, {"name", std::to_string(i)}});
        auto rows = shared->selectFrom("todo", {{"uid", uid}});
        // Each thread writes under its own uid, so after round i it must see exactly i + 1 rows.
        // More would mean another thread's rows, fewer a lost insert or result.
        if (rows.size() != static_cast<std::size_t>(i + 1)) ++wrong;
        for (auto& row : rows)
          if (row["uid"] != uid) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(db->selectFrom("todo").size(), static_cast<std::size_t>(kThreads * kRounds));
  EXPECT_EQ(reports(), 0u);
}

TEST_F(DaoTest, SeparateObjectsWriteConcurrently) {
  // The upload writes through its own object while the main thread uses the shared one.
  std::atomic<int> failed{0};
  std::thread background([&] {
    // Constructed inside the thread, so this writer shares no object with the main thread.
    dao own;
    for (int i = 0; i < 200; ++i)
      if (own.insertInto("todo", {{"uid", "bg"}, {"name", std::to_string(i)}}) == 0) ++failed;
  });
  for (int i = 0; i < 200; ++i) {
    if (db->insertInto("todo", {{"uid", "main"}, {"name", std::to_string(i)}}) == 0) ++failed;
    // Reads the rows the other object is still adding, so reading overlaps with writing too.
    db->selectFrom("todo", {{"uid", "bg"}});
  }
  background.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(db->selectFrom("todo").size(), 400u);
}

TEST(DaoBadInput, FileThatIsNotADatabaseFailsEveryStatementCleanly) {
  test::TestEnvironment env;
  auto resource = env.folders().resources / "tavemo.db";
  std::string shipped = test::readFile(resource);
  // Written before the first dao exists, so the object finds a file already in place and has to
  // open it.
  test::writeFile(env.folders().documents / "tavemo.db", "this is not a database, just text\n");
  dao db;
  EXPECT_TRUE(db.selectFrom("user").empty());
  EXPECT_EQ(db.insertInto("todo", {{"name", "x"}}), 0);
  EXPECT_FALSE(db.executeWithResult("UPDATE user SET name = 'x';"));
  EXPECT_EQ(db.DBVersionUpdateTo("2"), 2);  // the version select and the script each fail
  // One report each for the select, the insert and the update, plus the two from
  // DBVersionUpdateTo: 3 + 2 = 5.
  EXPECT_EQ(Analytics::shared().errors("-1002").size(), 5u);
  // Neither the bad file nor the shipped resource may be altered by the failures.
  EXPECT_EQ(test::readFile(env.folders().documents / "tavemo.db"), "this is not a database, just text\n");
  EXPECT_EQ(test::readFile(resource), shipped);
}

TEST(DaoBadInput, DocumentsFolderThatCannotBeWrittenFailsCleanly) {
  test::TestEnvironment env;
  auto folders = env.folders();
  // A plain file where the documents folder should be: nothing can be created under it.
  std::filesystem::remove_all(folders.documents);
  test::writeFile(folders.documents, "x");
  platform::AppFolders::setCurrent(folders);
  dao db;
  EXPECT_TRUE(db.selectFrom("user").empty());
  EXPECT_EQ(db.insertInto("todo", {{"name", "x"}}), 0);
  EXPECT_FALSE(db.executeWithResult("SELECT 1;"));
  // One report per statement; opening the database adds none of its own.
  EXPECT_EQ(Analytics::shared().errors("-1002").size(), 3u);
}

TEST(DaoFirstStart, ConcurrentFirstObjectsShareOneCompleteCopy) {
  test::TestEnvironment env;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      // Each thread builds its own object, so up to eight may try to make the first copy at once.
      dao db;
      if (db.selectFrom("disease_list").empty()) ++failed;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(Analytics::shared().errors("-1002").size(), 0u);
  // No half copy is left beside the database (the journal's own files may be).
  const std::set<std::string> expected{"tavemo.db", "tavemo.db-wal", "tavemo.db-shm"};
  for (auto& entry : std::filesystem::directory_iterator(env.folders().documents))
    EXPECT_TRUE(expected.count(entry.path().filename().string())) << entry.path();
}

namespace {
std::string journalOf(dao& db) {
  auto rows = db.executeQuery(std::string("PRAGMA journal_mode;"));
  return rows && !rows->empty() ? rows->front().begin()->second : "";
}
// Bytes 18 and 19 of a database header: 1 for the rollback journal, 2 for write-ahead.
int headerJournalByte(const std::filesystem::path& file) { return static_cast<unsigned char>(test::readFile(file).at(18)); }
}  // namespace

TEST_F(DaoTest, WorkingCopyRunsOnWriteAheadJournalWhileTheResourceKeepsItsOwn) {
  EXPECT_EQ(journalOf(*db), "wal");
  EXPECT_EQ(db->executeQuery(std::string("PRAGMA synchronous;"))->at(0).begin()->second, "2");  // FULL
  auto resource = env.folders().resources / "tavemo.db";
  EXPECT_EQ(headerJournalByte(resource), 1);
  // A tool opening a file by path (the lunar lookup on the resource) leaves its journal alone.
  dao tool(resource.string());
  EXPECT_FALSE(tool.selectFrom("date").empty());
  EXPECT_EQ(journalOf(tool), "delete");
  EXPECT_EQ(headerJournalByte(resource), 1);
  // The old journal stays available by name, for comparison.
  auto copy = env.root() / "rollback.db";
  std::filesystem::copy_file(db->databasePath(), copy);
  // The copied file comes from a write-ahead database, so asking for Rollback has to switch it
  // back.
  dao rollback(copy.string(), Journal::Rollback);
  EXPECT_EQ(journalOf(rollback), "delete");
}

TEST_F(DaoTest, StatementCacheEvictsTheLeastRecentlyUsed) {
  // Running this between 200 different statements keeps it recently used. Were the oldest entry
  // dropped regardless of use, it would fall out of the 64 places and be prepared again, taking
  // the count past 201.
  const std::string hot = "SELECT count(*) FROM todo WHERE uid = ?;";
  for (int i = 0; i < 200; ++i) {
    db->executeQuery(hot, {"1"});
    db->executeQuery("SELECT " + std::to_string(i) + " FROM todo;");
  }
  auto stats = db->statementCacheStats();
  EXPECT_EQ(stats.prepared, 201u);  // the hot statement once, each other one once
  EXPECT_EQ(stats.cached, 64u);
}

TEST_F(DaoTest, TransactionsOfTwoObjectsWaitForEachOther) {
  // A transaction that reads before it writes must wait for the other writer, not fail.
  const std::string script =
      "BEGIN TRANSACTION; SELECT count(*) FROM todo; INSERT INTO todo (uid, name) VALUES (?, ?); COMMIT;";
  std::atomic<int> failed{0};
  // The two values belong to the INSERT, the third statement of the script, so binding has to pass
  // over the statements without parameters.
  auto writer = [&](std::shared_ptr<dao> own, const char* uid) {
    for (int i = 0; i < 100; ++i)
      if (!own->executeWithResult(script, {uid, std::to_string(i)})) ++failed;
  };
  // The background thread gets a new dao while the main thread runs the same loop on the shared
  // one. With a plain BEGIN, SQLite takes the write lock only at the INSERT, and can refuse it at
  // once if the other connection wrote after the SELECT.
  std::thread background(writer, std::make_shared<dao>(), "bg");
  writer(db, "main");
  background.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(db->selectFrom("todo").size(), 200u);
  EXPECT_EQ(reports(), 0u);
}

TEST_F(DaoTest, WriterStillBusyAfterTheTimeoutWaitsAndIsNotLost) {
  ASSERT_EQ(db->insertInto("todo", {{"name", "first"}}), 1);
  // A raw connection outside dao, so the test alone decides when the lock is released.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db->databasePath().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, without anything having to be written.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  // Starts at -1, which is neither the 0 of a failed insert nor a row id expected here.
  std::atomic<std::int32_t> id{-1};
  // Runs on its own thread because the insert blocks while this one holds the lock.
  std::thread waiting([&] { id = db->insertInto("todo", {{"name", "second"}}); });
  // Hold the write lock until the insert has outlasted its busy timeout once.
  while (db->busyRetries() == 0) std::this_thread::yield();
  // The lock must go before the join, as the insert is still waiting for it.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
  waiting.join();
  sqlite3_close(other);
  // The next id after "first", so the delayed insert went in once and reported its own row.
  EXPECT_EQ(id.load(), 2);
  EXPECT_EQ(db->selectFrom("todo", {{"name", "second"}}).size(), 1u);
  EXPECT_EQ(reports(), 0u);
}
