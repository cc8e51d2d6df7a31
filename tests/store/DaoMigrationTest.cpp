/*
 * Checks the dao's upgrade to version 2 and the return of a missing index on open. Each test sets
 * up a starting state, runs the step, then reads back columns, rows, index text or version through
 * the same dao or a reopened one. DBVersionUpdateTo answers 0 when it has upgraded, 1 when the
 * version is already there and 2 when a statement failed.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Analytics.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {
std::set<std::string> columnsOf(dao& db, const std::string& table) {
  std::set<std::string> names;
  auto rows = db.executeQuery("PRAGMA table_info(" + table + ");");
  for (auto& row : rows.value()) names.insert(row["name"]);
  return names;
}
}  // namespace

TEST(DaoMigration, ShippedDatabaseGoesToVersionTwoOnce) {
  test::TestEnvironment env;
  dao db;
  db.insertInto("user", {{"uid", "5"}, {"name", "老王"}});
  EXPECT_EQ(db.getDBVersion(), "0");  // no information table yet: reported, no rows
  EXPECT_EQ(platform::Analytics::shared().errors("-1002").size(), 1u);

  EXPECT_EQ(db.DBVersionUpdateTo("2"), 0);
  EXPECT_EQ(db.getDBVersion(), "2");
  EXPECT_TRUE(columnsOf(db, "user").count("city"));
  EXPECT_TRUE(columnsOf(db, "user").count("province"));
  EXPECT_TRUE(columnsOf(db, "relations").count("city"));
  EXPECT_TRUE(columnsOf(db, "relations").count("province"));
  auto user = db.selectFrom("user", {{"uid", "5"}});
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0]["city"], "");
  auto info = db.selectFrom("information");
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0]["ID"], "DBVersion");
  EXPECT_EQ(info[0]["value"], "2");

  EXPECT_EQ(db.DBVersionUpdateTo("2"), 1);
}

TEST(DaoMigration, AnInstallationWithoutTheExamIndexGetsItWhenTheStoreOpens) {
  test::TestEnvironment env;
  std::string path;
  {
    dao db;
    path = db.databasePath();
    // The inner scope ends this dao before the file is opened again, so the index found later
    // comes from the second open.
    ASSERT_TRUE(db.executeWithResult("DROP INDEX exam_by_id;"));
  }
  dao reopened(path);
  auto index = reopened.executeQuery("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'exam_by_id'");
  ASSERT_TRUE(index);
  ASSERT_EQ(index->size(), 1u);
  EXPECT_NE((*index)[0]["sql"].find("(uid, id)"), std::string::npos);
  EXPECT_EQ(reopened.getDBVersion(), "0");  // the schema version stays what it was
}

TEST(DaoMigration, FailingAlterLeavesNothingApplied) {
  test::TestEnvironment env;
  dao db;
  // The relations ALTER will fail: that column already exists.
  ASSERT_TRUE(db.executeWithResult("ALTER TABLE relations ADD COLUMN city varchar;"));
  platform::Analytics::shared().clear();
  EXPECT_EQ(db.DBVersionUpdateTo("2"), 2);
  // The ALTERs on user have no conflict of their own, so a column found here would mean a
  // half-applied upgrade.
  EXPECT_FALSE(columnsOf(db, "user").count("city"));
  EXPECT_FALSE(columnsOf(db, "user").count("province"));
  EXPECT_EQ(db.getDBVersion(), "0");
  // Connection still sound afterwards.
  EXPECT_EQ(db.insertInto("todo", {{"name", "x"}}), 1);
}
