// The server database's own rules on each engine: bound values, ids of inserts, transactions
// that roll back, nest and stay correct when threads race, and the schema brought up once
// when several processes open a new database at the same time.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "server/storage/PostgresEngine.h"
#include "server/storage/ServerDatabase.h"
#include "tests/server/TestDatabase.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

using server::ServerDatabase;

// Needs no database, as the function only rewrites text. Marks that are passed over use up no
// number: in the fourth case the one inside the comment stays, and the one after the line break
// becomes $1. The doubled quote in 'it''s ?' must not be taken for the end of the string.
TEST(PostgresPlaceholders, NumbersOnlyTheMarksOutsideQuotesAndComments) {
  struct Case {
    const char* sql;
    const char* numbered;
  } cases[] = {
      {"SELECT * FROM t WHERE a = ? AND b = ?", "SELECT * FROM t WHERE a = $1 AND b = $2"},
      {"SELECT '?', \"odd?name\" FROM t WHERE a = ?", "SELECT '?', \"odd?name\" FROM t WHERE a = $1"},
      {"SELECT 'it''s ?' WHERE a = ?", "SELECT 'it''s ?' WHERE a = $1"},
      {"SELECT 1 -- why?\nWHERE a = ?", "SELECT 1 -- why?\nWHERE a = $1"},
      {"UPDATE t SET a = CASE ? WHEN '1' THEN ? ELSE a END", "UPDATE t SET a = CASE $1 WHEN '1' THEN $2 ELSE a END"},
  };
  for (const Case& c : cases) EXPECT_EQ(server::PostgresEngine::numberedPlaceholders(c.sql), c.numbered) << c.sql;
}

// Runs each test on a new database of the engine given as parameter. schema is set only for
// PostgreSQL, so the tests also use it to tell the engines apart.
class ServerDatabaseTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    if (GetParam() == TestEngine::Postgres) {
      // Skipping in SetUp keeps the test body from running, so the tests never meet a null db on a
      // machine without PostgreSQL.
      if (!PostgresSchema::available()) GTEST_SKIP() << kPostgresSkipped;
      schema = std::make_unique<PostgresSchema>();
      ASSERT_TRUE(schema->ok()) << schema->error();
    }
    db = open();
    ASSERT_TRUE(db);
  }

  std::unique_ptr<ServerDatabase> open() {
    std::string error;
    // Fewer connections than the racing threads below: they also wait for one another's.
    auto opened = schema ? ServerDatabase::openPostgres(schema->conninfo(), "", error, 2)
                         : ServerDatabase::open(env.root() / "server.db", "", error);
    EXPECT_TRUE(opened) << error;
    return opened;
  }

  std::string one(const std::string& sql, const ServerDatabase::Values& values = {}) {
    auto rows = db->query(sql, values);
    return rows && !rows->empty() ? rows->front().begin()->second : "<none>";
  }

  TestEnvironment env;
  std::unique_ptr<PostgresSchema> schema;
  // Members are destroyed in reverse order, so the database is closed before the schema and the
  // temporary folder it lives in go away.
  std::unique_ptr<ServerDatabase> db;
};

TEST_P(ServerDatabaseTest, ValuesAreBoundAndInsertsAnswerTheirNewIds) {
  const std::string hostile = "x'); DROP TABLE accounts; --";
  auto first = db->insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)", {hostile, "S1"});
  ASSERT_TRUE(first) << db->lastError();
  EXPECT_GT(*first, 0);
  auto second = db->insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)", {"b@example.com", "S2"});
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first + 1);
  EXPECT_EQ(one("SELECT usecret FROM accounts WHERE email = ?", {hostile}), "S1");
  // Addresses compare without regard to case, as they did on the first engine.
  EXPECT_EQ(one("SELECT usecret FROM accounts WHERE email = ?", {"B@EXAMPLE.COM"}), "S2");
  EXPECT_FALSE(db->insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)", {"B@Example.com", "S3"}))
      << "the address is taken whatever its case";
  // Members and exams count from far above the devices' own ids.
  auto rid = db->insert("INSERT INTO members (uid, name) VALUES (?, ?)", {std::to_string(*first), "妈妈"});
  ASSERT_TRUE(rid) << db->lastError();
  EXPECT_EQ(*rid, 100001);
  // Integers are 64 bits on both: a lockout ending in 2100.
  ASSERT_TRUE(db->execute("INSERT INTO login_attempts (email, scope, subject, locked_until) VALUES (?, 'email', '', ?)",
                          {"x@example.com", "4102444800"}))
      << db->lastError();
  EXPECT_EQ(one("SELECT locked_until FROM login_attempts WHERE email = ?", {"X@example.com"}), "4102444800");
  // An insert that adds nothing answers 0, never an older row's id.
  EXPECT_TRUE(db->insert("INSERT INTO devices (deviceuid) VALUES (?) ON CONFLICT (deviceuid) DO NOTHING", {"D"}));
  EXPECT_EQ(db->insert("INSERT INTO devices (deviceuid) VALUES (?) ON CONFLICT (deviceuid) DO NOTHING", {"D"}).value_or(-1),
            0);
  // Wrong SQL fails with a reason and leaves the connection usable.
  EXPECT_FALSE(db->query("SELECT nothing FROM nowhere"));
  EXPECT_FALSE(db->lastError().empty());
  EXPECT_EQ(one("SELECT COUNT(*) FROM accounts"), "2");
}

TEST_P(ServerDatabaseTest, TransactionsRollBackNestAndSurviveRacingThreads) {
  ASSERT_TRUE(
      db->execute("INSERT INTO login_attempts (email, scope, subject, failures) VALUES ('n@example.com', 'email', '', 0)"));
  auto bump = [&] {
    auto rows = db->query("SELECT failures FROM login_attempts WHERE email = 'n@example.com'");
    return rows && db->execute("UPDATE login_attempts SET failures = ? WHERE email = 'n@example.com'",
                               {std::to_string(std::stoll(rows->front().at("failures")) + 1)});
  };
  EXPECT_FALSE(db->transaction([&] { return bump() && false; }));
  EXPECT_FALSE(db->transaction([&]() -> bool {
    bump();
    throw std::runtime_error("gone");
  }));
  // An inner transaction is part of the outer one: undone with it.
  EXPECT_FALSE(db->transaction([&] { return db->transaction(bump) && false; }));
  EXPECT_EQ(one("SELECT failures FROM login_attempts"), "0");

  // Read, then write what was read plus one: each transaction sees the others' results.
  constexpr int kThreads = 4, kEach = 25;
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i)
        if (!db->transaction(bump)) ++failed;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0) << db->lastError();
  EXPECT_EQ(one("SELECT failures FROM login_attempts"), std::to_string(kThreads * kEach));
}

TEST_P(ServerDatabaseTest, ServersOpeningANewDatabaseTogetherBuildItsSchemaOnce) {
  if (!schema) GTEST_SKIP() << "one SQLite file belongs to one server process";
  PostgresSchema fresh;
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  // Both vectors get their full size before the threads start, so each thread writes only its own
  // slot and nothing is reallocated under it.
  std::vector<std::unique_ptr<ServerDatabase>> opened(4);
  std::vector<std::string> errors(opened.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < opened.size(); ++i)
    threads.emplace_back([&, i] { opened[i] = ServerDatabase::openPostgres(fresh.conninfo(), "", errors[i]); });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < opened.size(); ++i) ASSERT_TRUE(opened[i]) << errors[i];
  auto version = opened[0]->query("SELECT version FROM schema_version");
  ASSERT_TRUE(version);
  // A second round of building the schema could leave another row here, so one row with the
  // current number is expected.
  ASSERT_EQ(version->size(), 1u);
  EXPECT_EQ(version->front().at("version"), std::to_string(ServerDatabase::kSchemaVersion));
}

TEST_P(ServerDatabaseTest, ConnectionsTheDatabaseEndedAreReplaced) {
  if (!schema) GTEST_SKIP() << "an embedded database has no connection to lose";
  ASSERT_EQ(one("SELECT COUNT(*) FROM accounts"), "0");
  const std::string base = std::getenv(kPostgresVariable);
  // Selects only the sessions that carry this schema's name, so other tests on the same PostgreSQL
  // server keep theirs.
  const std::string mine = "application_name = '" + schema->name() + "'";
  ASSERT_TRUE(schema->run(base, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE " + mine));
  // Until the ended sessions are gone from the database's own list.
  for (int i = 0; i < 500; ++i) {
    // pg_terminate_backend only sends a signal, so the sessions may linger for a moment. Up to 500
    // rounds with a pause of 10 ms give them about five seconds.
    PGconn* conn = PQconnectdb(base.c_str());
    PGresult* r = PQexec(conn, ("SELECT COUNT(*) FROM pg_stat_activity WHERE " + mine).c_str());
    bool gone = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) == "0";
    PQclear(r);
    PQfinish(conn);
    if (gone) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The first query after the loss has to succeed by itself, without the caller trying again; the
  // transaction below has to manage the same.
  EXPECT_EQ(one("SELECT COUNT(*) FROM accounts"), "0") << db->lastError();
  EXPECT_TRUE(db->transaction([&] { return db->execute("INSERT INTO accounts (email) VALUES ('back@example.com')"); }))
      << db->lastError();
}

TEST_P(ServerDatabaseTest, StatementsStillWorkAfterAnotherProcessChangedTheirTable) {
  if (!schema) GTEST_SKIP() << "one SQLite file belongs to one server process";
  ASSERT_TRUE(db->execute("INSERT INTO devices (deviceuid) VALUES ('D')"));
  // Counts the columns of the first row, so it depends on the device inserted above: an empty
  // table would give 0.
  auto columns = [&] {
    auto rows = db->query("SELECT * FROM devices");
    return rows && !rows->empty() ? rows->front().size() : 0u;
  };
  const std::size_t before = columns();
  ASSERT_GT(before, 0u);
  ASSERT_TRUE(schema->run(schema->conninfo(), "ALTER TABLE devices ADD COLUMN later TEXT NOT NULL DEFAULT ''"))
      << schema->error();
  // PostgreSQL rejects a prepared statement whose result columns have changed, so a SELECT * that
  // was prepared before the ALTER can't simply be run again.
  EXPECT_EQ(columns(), before + 1) << db->lastError();
  ASSERT_TRUE(schema->run(schema->conninfo(), "ALTER TABLE devices ADD COLUMN latest TEXT NOT NULL DEFAULT ''"));
  std::size_t inside = 0;
  // Harder than the case above, because in PostgreSQL a failed statement makes the rest of its
  // transaction fail as well.
  EXPECT_TRUE(db->transaction([&] { return (inside = columns()) > 0; })) << db->lastError();
  EXPECT_EQ(inside, before + 2);
}

TEST_P(ServerDatabaseTest, ADatabaseOfTheBuildBeforeFeedbackWasInTheSchemaIsUpgradedKeepingIt) {
  // That build made the feedback table itself and left the version at 2.
  ASSERT_TRUE(db->insert("INSERT INTO feedback (uid, content, created) VALUES (NULLIF(?, ''), ?, ?)",
                         {"", "好用", "2026-01-01 08:00:00 +0000"}))
      << db->lastError();
  ASSERT_TRUE(GetParam() == TestEngine::Sqlite ? db->execute("PRAGMA user_version = 2")
                                               : db->execute("UPDATE schema_version SET version = 2"));
  db.reset();
  db = open();
  ASSERT_TRUE(db);
  EXPECT_EQ(one("SELECT content FROM feedback WHERE uid IS NULL"), "好用");
  EXPECT_TRUE(db->insert("INSERT INTO feedback (uid, content, created) VALUES (?, ?, ?)", {"5", "再来", "x"}));
  EXPECT_EQ(one("SELECT COUNT(*) FROM feedback"), "2");
}

TEST_P(ServerDatabaseTest, UsedRequestsOfVersionFourAreKeptWhenTheyGainTheirAccount) {
  ASSERT_TRUE(db->execute("DROP TABLE used_requests"));
  ASSERT_TRUE(db->execute("CREATE TABLE used_requests (request_key TEXT NOT NULL PRIMARY KEY, "
                          "expires INTEGER NOT NULL, answer TEXT NOT NULL DEFAULT '')"));
  ASSERT_TRUE(db->execute("INSERT INTO used_requests (request_key, expires, answer) VALUES ('k1', 99, '谢谢')"));
  ASSERT_TRUE(GetParam() == TestEngine::Sqlite ? db->execute("PRAGMA user_version = 4")
                                               : db->execute("UPDATE schema_version SET version = 4"));
  db.reset();
  db = open();
  ASSERT_TRUE(db);
  EXPECT_EQ(one("SELECT expires || ' ' || answer || ' [' || uid || ']' FROM used_requests WHERE request_key = 'k1'"),
            "99 谢谢 []");
  // A repeat of it is still known.
  EXPECT_FALSE(db->execute("INSERT INTO used_requests (request_key, expires) VALUES ('k1', 1)"));
}

TEST_P(ServerDatabaseTest, ADatabaseOfANewerServerIsRefused) {
  // Both this handle and the one in the block below are closed before the last open, which
  // therefore meets the number 99 on its own.
  db.reset();
  {
    auto raw = open();
    ASSERT_TRUE(raw);
    ASSERT_TRUE(GetParam() == TestEngine::Sqlite ? raw->execute("PRAGMA user_version = 99")
                                                 : raw->execute("UPDATE schema_version SET version = 99"));
  }
  std::string error;
  // Calls the engines directly, since the fixture's open() reports a failed test whenever opening
  // doesn't succeed.
  auto refused = schema ? ServerDatabase::openPostgres(schema->conninfo(), "", error)
                        : ServerDatabase::open(env.root() / "server.db", "", error);
  EXPECT_FALSE(refused);
  EXPECT_NE(error.find("newer than this server's"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerDatabaseTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
