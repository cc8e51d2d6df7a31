// tavemo-cli migrate and dbversion: what they print and how they exit.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Drives the command line program through the shell and compares its exit code, stdout and stderr,
// which run captures separately. The tests work on copies of the shipped database, or on files
// made to fail, so that a migration never touches the resource itself. Versions are read back with
// a further dbversion call, which means each step sees what the previous process left on disk.
class CliDatabaseTest : public ::testing::Test {
 protected:
  tavemo::test::TestEnvironment env;

  struct Run {
    int exit;
    std::string out;
    std::string err;
  };
  Run run(const std::string& command, const fs::path& db) {
    auto out = env.root() / "out.txt", err = env.root() / "err.txt";
    // TAVEMO_HOME is set for this one command, pointing the program at a folder inside the test
    // environment.
    std::string line = "TAVEMO_HOME=" + (env.root() / "home").string() + " " + TAVEMO_CLI + " " + command + " " +
                       db.string() + " >" + out.string() + " 2>" + err.string();
    int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, tavemo::test::readFile(out), tavemo::test::readFile(err)};
  }
  fs::path shippedCopy(const char* name) {
    fs::path copy = env.root() / name;
    // Throws if the target already exists, so each name can be used once per test.
    fs::copy_file(platform::AppFolders::defaultResources() / "tavemo.db", copy);
    return copy;
  }
};

}  // namespace

TEST_F(CliDatabaseTest, MigratesTheShippedDatabaseOnce) {
  fs::path db = shippedCopy("a.db");
  // The steps share one file and depend on their order. What migrate prints is an outcome, not a
  // version: 0 when it migrated, 1 when run again on the migrated file, while dbversion then
  // reports 2.
  struct Step {
    const char* command;
    const char* printed;
  } steps[] = {{"dbversion", "0\n"}, {"migrate", "0\n"}, {"migrate", "1\n"}, {"dbversion", "2\n"}};
  for (const Step& step : steps) {
    Run r = run(step.command, db);
    EXPECT_EQ(r.exit, 0) << step.command << ": " << r.err;
    EXPECT_EQ(r.out, step.printed) << step.command;
  }
}

TEST_F(CliDatabaseTest, FailuresExitNonZeroAndSaySo) {
  fs::path text = env.root() / "notes.db";
  tavemo::test::writeFile(text, "this is not a database, just text\n");
  for (const char* command : {"dbversion", "migrate"}) {
    Run r = run(command, text);
    EXPECT_EQ(r.exit, 1) << command;
    EXPECT_EQ(r.out, "") << command << " printed a version for a file that has none";
    EXPECT_NE(r.err.find("not a readable database"), std::string::npos) << r.err;
    // The file must come through both commands byte for byte.
    EXPECT_EQ(tavemo::test::readFile(text), "this is not a database, just text\n");
  }
  EXPECT_EQ(run("dbversion", env.root() / "missing.db").exit, 1);

  // A migration that cannot apply (the column is there already) is rolled back and fails.
  fs::path db = shippedCopy("b.db");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "ALTER TABLE relations ADD COLUMN city varchar;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  Run failed = run("migrate", db);
  EXPECT_EQ(failed.exit, 1);
  // Here 2 is migrate's outcome for a failure; the version itself is still 0, as the next line
  // confirms.
  EXPECT_EQ(failed.out, "2\n");
  EXPECT_EQ(run("dbversion", db).out, "0\n");
}
