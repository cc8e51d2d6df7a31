/*
 * Checks how the shipped database first reaches the documents folder, and what happens when that
 * copy or a later repair fails. FaultyFileSystem is handed to the test environment and makes one
 * chosen file operation fail. Each test then clears the fault and tries again, to show that the
 * failure did not block recovery.
 */
#include "store/dao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;

namespace {

namespace fs = std::filesystem;
using Op = test::FaultyFileSystem::Op;

std::vector<std::string> documents(const test::TestEnvironment& env) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(env.folders().documents))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(DaoFirstCopy, TheUsersCopyIsPrivateToTheUser) {
  test::TestEnvironment env;
  dao db;
  EXPECT_FALSE(db.selectFrom("disease_list").empty());
  struct stat st {};
  ASSERT_EQ(::stat(db.databasePath().c_str(), &st), 0);
  // The mask keeps the permission bits: read and write for the owner, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A first copy that fails part way leaves no database under the final name, so the next
// start copies again instead of opening half a database.
TEST(DaoFirstCopy, AFailedCopyLeavesNothingAndTheNextStartCopiesAgain) {
  const test::FaultyFileSystem::Fault faults[] = {
      {.op = Op::Write, .pattern = "*Documents/tavemo.db*", .error = std::errc::no_space_on_device, .bytes = 65536},
      {.op = Op::Sync, .pattern = "*Documents/tavemo.db*"},
      {.op = Op::Read, .pattern = "*tavemo.db"},
      {.op = Op::ShortRead, .pattern = "*tavemo.db", .bytes = 4096},
      {.op = Op::Link, .pattern = "*Documents/tavemo.db"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.op));
    auto files = std::make_shared<test::FaultyFileSystem>();
    test::TestEnvironment env({.fileSystem = files});
    files->inject(fault);
    {
      // Constructing the object is enough to start the copy. The call count proves the faulty
      // operation was reached; without it, an empty folder could pass for the wrong reason.
      dao failed;
      EXPECT_GE(files->calls(fault.op, fault.pattern), 1);
    }
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(documents(env).empty()) << documents(env).front();
    files->clear();
    dao db;
    EXPECT_FALSE(db.selectFrom("disease_list").empty());
    auto names = documents(env);
    EXPECT_NE(std::find(names.begin(), names.end(), "tavemo.db"), names.end());
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find(".tmp") != n.npos; }), 0);
  }
}

}  // namespace

namespace {

// A broken database that cannot be moved aside is kept as it is rather than lost.
TEST(DaoFirstCopy, ABrokenDatabaseThatCannotBeSetAsideStays) {
  auto files = std::make_shared<test::FaultyFileSystem>();
  test::TestEnvironment env({.fileSystem = files});
  const fs::path file = env.folders().documents / "tavemo.db";
  // Two 4096-byte blocks of 'Z', which lack the header SQLite expects.
  test::writeFile(file, std::string(8192, '\x5a'));
  files->inject({.op = Op::Rename, .pattern = "*tavemo.db.broken-*"});
  // With the rename blocked, the answer is Ready although the file is still broken; the bytes must
  // be unchanged.
  EXPECT_EQ(dao::prepareDatabase(2), dao::Health::Ready);
  EXPECT_EQ(test::readFile(file), std::string(8192, '\x5a'));
  files->clear();
  // Once the rename works, the same call sets the file aside and puts a usable database in its
  // place.
  EXPECT_EQ(dao::prepareDatabase(2), dao::Health::Replaced);
  EXPECT_FALSE(dao(file.string()).selectFrom("disease_list").empty());
}

}  // namespace
