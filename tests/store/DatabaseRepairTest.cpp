// The launch's check of the app database, over real SQLite files damaged on purpose.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/foundation/Analytics.h"
#include "store/dao.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FaultySqliteVfs.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;
using FsOp = test::FaultyFileSystem::Op;
using VfsOp = test::FaultySqliteVfs::Op;

ino_t inode(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_ino;
}

class DatabaseRepairTest : public ::testing::Test {
 protected:
  fs::path database() const { return env.folders().documents / "tavemo.db"; }

  // A signed-in user with unsent edits, 200 members over several pages (every third one
  // marked for upload) and their exams; the database then closed, as at the end of a run.
  void fill() {
    auto db = dao::getInstance();
    ASSERT_EQ(db->DBVersionUpdateTo("2"), 0);
    ASSERT_GT(db->insertInto("user", {{"uid", "7"}, {"name", "我"}, {"password", "0123456789abcdef0123456789abcdef"},
                                      {"has_local_change", "1"}}),
              0);
    db->execute("BEGIN");
    for (int i = 0; i < 200; ++i) {
      std::string rid = std::to_string(2000 + i);
      db->insertInto("relations", {{"uid", "7"}, {"rid", rid}, {"name", "成员" + rid}, {"diseases", std::string(120, 'd')},
                                   {"has_local_change", i % 3 == 0 ? "1" : "0"}});
      db->insertInto("exam", {{"id", rid}, {"uid", "7"}, {"rid", rid}, {"tizhi", "B"}, {"detail", "1:2,2:3"},
                              {"has_local_change", i % 3 == 0 ? "1" : "0"}});
    }
    db->execute("COMMIT");
    env.restart();
  }
  static Rows rows(const fs::path& file, const std::string& table) {
    return dao(file.string()).executeQuery("SELECT rowid AS row_id, * FROM " + table + " ORDER BY rowid").value_or(Rows{});
  }
  // The documents folder's files but the database itself.
  std::vector<std::string> besideTheDatabase() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(env.folders().documents)) {
      std::string name = entry.path().filename().string();
      if (name != "tavemo.db" && name != "tavemo.db-wal" && name != "tavemo.db-shm") names.push_back(name);
    }
    return names;
  }

  std::shared_ptr<test::FaultyFileSystem> files = std::make_shared<test::FaultyFileSystem>();
  test::TestEnvironment env{{.fileSystem = files}};
};

TEST_F(DatabaseRepairTest, ADamagedMembersPageIsFoundAndEveryReadableRowKeepsItsValuesAndMark) {
  fill();
  const Rows members = rows(database(), "relations");
  const Rows exams = rows(database(), "exam");
  const Rows user = rows(database(), "user");
  ASSERT_NE(test::damageLeafPage(database(), "relations", 2), 0);
  const std::string damaged = test::readFile(database());
  const ino_t before = inode(database());

  EXPECT_EQ(dao::prepareDatabase(2), dao::Health::Repaired);

  // The damaged file is kept beside the new one, byte for byte (with its log, if SQLite left one).
  std::vector<std::string> beside;
  for (const std::string& name : besideTheDatabase())
    if (!name.ends_with("-wal") && !name.ends_with("-shm")) beside.push_back(name);
  ASSERT_EQ(beside.size(), 1u) << beside.front();
  EXPECT_TRUE(beside[0].starts_with("tavemo.db.damaged-")) << beside[0];
  EXPECT_EQ(test::readFile(env.folders().documents / beside[0]), damaged);
  EXPECT_NE(inode(database()), before);

  // Only the one page's members are gone; every other row is as it was, change mark included.
  Rows kept = rows(database(), "relations");
  std::map<std::string, RowMap> earlier;
  for (const RowMap& row : members) earlier[row.at("row_id")] = row;
  for (const RowMap& row : kept) EXPECT_EQ(row, earlier[row.at("row_id")]);
  ASSERT_LT(kept.size(), members.size());
  EXPECT_LT(members.size() - kept.size(), 30u);  // one page's worth
  EXPECT_EQ(kept.back(), members.back());          // the scan went on past the damage
  EXPECT_EQ(rows(database(), "exam"), exams);
  EXPECT_EQ(rows(database(), "user"), user);  // the access secret with it

  // The new file is a whole database of the current version, the user's alone.
  dao fresh(database().string());
  EXPECT_EQ(fresh.getDBVersion(), "2");
  EXPECT_EQ(fresh.executeQuery("PRAGMA quick_check")->front().begin()->second, "ok");
  EXPECT_FALSE(fresh.selectFrom("disease_list").empty());
  struct stat st {};
  ASSERT_EQ(::stat(database().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto events = platform::Analytics::shared().events("databaseRepaired");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].parameters["skipped"], "1");
}

TEST_F(DatabaseRepairTest, AHealthyDatabaseIsOpenedUntouched) {
  fill();
  const std::string bytes = test::readFile(database());
  const ino_t before = inode(database());
  EXPECT_EQ(dao::prepareDatabase(2), dao::Health::Ready);
  EXPECT_EQ(inode(database()), before);
  EXPECT_EQ(test::readFile(database()), bytes);
  EXPECT_TRUE(besideTheDatabase().empty());
  EXPECT_TRUE(platform::Analytics::shared().events("databaseRepaired").empty());
}

// No space, a failing write or a move refused at any step of the repair: the damaged file
// stays where it was, nothing is left beside it, the app keeps out of it and says why; the
// next start, with the disk well again, repairs it.
TEST_F(DatabaseRepairTest, AFailingDiskDuringTheRepairLosesNothing) {
  fill();
  ASSERT_NE(test::damageLeafPage(database(), "relations", 2), 0);
  const std::string damaged = test::readFile(database());
  auto expectNothingLost = [&](const std::string& label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(dao::prepareDatabase(2), dao::Health::Unrepaired);
    EXPECT_EQ(test::readFile(database()), damaged);
    EXPECT_TRUE(besideTheDatabase().empty()) << besideTheDatabase().front();
    EXPECT_TRUE(dao::getInstance()->selectFrom("user").empty());
    EXPECT_EQ(test::readFile(database()), damaged);
    EXPECT_FALSE(platform::Analytics::shared().errors("-1004").empty());
    platform::Analytics::shared().clear();
    env.restart();
  };

  const test::FaultyFileSystem::Fault fileFaults[] = {
      {.op = FsOp::Write, .pattern = "*tavemo.db.tmp-*", .error = std::errc::no_space_on_device, .bytes = 65536},
      {.op = FsOp::Rename, .pattern = "*tavemo.db.damaged-*"},
      {.op = FsOp::Rename, .pattern = "*Documents/tavemo.db", .times = 1},  // the repaired file's move into place
  };
  for (const auto& fault : fileFaults) {
    files->inject(fault);
    expectNothingLost("file " + std::to_string(static_cast<int>(fault.op)) + " " + fault.pattern);
    EXPECT_GE(files->calls(fault.op, fault.pattern), 1);
    files->clear();
  }

  // Every write SQLite makes into the new file, failing in turn from the first to the last.
  int writes = 0;
  {
    test::FaultySqliteVfs counting;
    test::TestEnvironment scratch;
    fs::copy_file(database(), scratch.folders().documents / "tavemo.db");
    ASSERT_EQ(dao::prepareDatabase(2), dao::Health::Repaired);
    writes = counting.calls(VfsOp::Write, "*tavemo.db.tmp-*");
  }
  ASSERT_GT(writes, 2);
  for (int skip = 0; skip < writes; ++skip) {
    test::FaultySqliteVfs vfs;
    vfs.inject({.op = VfsOp::Write, .pattern = "*tavemo.db.tmp-*", .skip = skip, .code = SQLITE_FULL});
    expectNothingLost("write " + std::to_string(skip) + " of " + std::to_string(writes));
  }
  {
    test::FaultySqliteVfs vfs;
    vfs.inject({.op = VfsOp::Sync, .pattern = "*tavemo.db.tmp-*"});
    expectNothingLost("sync");
  }

  EXPECT_EQ(dao::prepareDatabase(2), dao::Health::Repaired);
  EXPECT_EQ(rows(database(), "user").size(), 1u);
}

}  // namespace
}  // namespace tavemo
