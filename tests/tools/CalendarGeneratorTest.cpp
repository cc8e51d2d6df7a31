// The generator program on real database files: it fills the table, refuses bad input,
// and leaves a database as it was when it cannot finish.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs the generator program as a separate process against a SQLite file in the test's own folder,
// and judges it by its exit code, its stderr and the rows it leaves. A test usually shapes the
// database with createWithSql, calls run, then reads the result back through query and errors. The
// field db is just a path until createWithSql opens it, and the argument checks rely on that.
class CalendarGeneratorTest : public ::testing::Test {
 protected:
  tavemo::test::TestEnvironment env;
  fs::path db = env.root() / "calendar.db";

  void createWithSql(const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
  }

  // Flattens a result to text: columns joined by '|', NULL as nothing, a newline after each row,
  // so a single count reads "73049\n". The read-only open keeps a query from creating or changing
  // the file under test.
  std::string query(const std::string& sql) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    sqlite3_exec(
        handle, sql.c_str(),
        [](void* text, int columns, char** values, char**) {
          auto* s = static_cast<std::string*>(text);
          for (int i = 0; i < columns; ++i) *s += std::string(i ? "|" : "") + (values[i] ? values[i] : "");
          *s += "\n";
          // Any other value would make sqlite3_exec stop after this row.
          return 0;
        },
        &out, nullptr);
    sqlite3_close(handle);
    return out;
  }

  int run(const std::string& arguments) {
    // The redirection truncates stderr.txt, so errors() reports the latest run alone.
    std::string command = std::string(TAVEMO_CALENDAR_GEN) + " " + arguments + " 2>" +
                          (env.root() / "stderr.txt").string();
    int status = std::system(command.c_str());
    // std::system gives a wait status, not the exit code, so it has to be unpacked. -1 matches
    // none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string errors() { return tavemo::test::readFile(env.root() / "stderr.txt"); }
};

}  // namespace

TEST_F(CalendarGeneratorTest, FillsTheShippedSchemaWithEveryDayOnce) {
  createWithSql(tavemo::test::readFile(TAVEMO_SCHEMA_SQL));
  ASSERT_EQ(run("--db " + db.string()), 0) << errors();
  // 1901 to 2100 is 200 years of 365 days plus 49 leap days (2000 counts, 2100 does not): 73000 +
  // 49 = 73049.
  EXPECT_EQ(query("SELECT count(*), min(date), max(date) FROM date;"), "73049|19010101|21001231\n");
  EXPECT_EQ(query("SELECT nongli, jieqi FROM date WHERE date='20230322';"), "闰二月初一|4\n");
  // The cast makes the comparison numeric; as text, '5' would sort after '24' and fall outside the
  // range.
  EXPECT_EQ(query("SELECT count(*) FROM date WHERE CAST(jieqi AS INTEGER) NOT BETWEEN 1 AND 24 OR nongli='';"), "0\n");
  // A second run replaces the rows rather than adding to them.
  ASSERT_EQ(run("--db " + db.string()), 0) << errors();
  EXPECT_EQ(query("SELECT count(*) FROM date;"), "73049\n");
}

TEST_F(CalendarGeneratorTest, AFailedRunLeavesTheTableAsItWas) {
  // A table whose extra column the generator cannot fill: every insert fails.
  createWithSql(
      "CREATE TABLE date (date varchar NOT NULL PRIMARY KEY, nongli varchar DEFAULT '', "
      "jieqi varchar DEFAULT '', extra varchar NOT NULL);"
      "INSERT INTO date VALUES ('20000101', 'kept', '23', 'x');");
  EXPECT_EQ(run("--db " + db.string()), 1);
  EXPECT_NE(errors().find("tavemo-calendar-gen:"), std::string::npos);
  // The old row surviving shows that whatever the run did to the table before failing was undone.
  EXPECT_EQ(query("SELECT * FROM date;"), "20000101|kept|23|x\n");
}

TEST_F(CalendarGeneratorTest, RefusesBadArgumentsAndMissingFiles) {
  EXPECT_EQ(run(""), 2);
  // No file exists at db yet, so exit 2 rather than 1 shows that the arguments are judged before
  // the database is looked at.
  EXPECT_EQ(run("--db " + db.string() + " --from 20230231"), 2);
  EXPECT_EQ(run("--db " + db.string() + " --from 20250101 --to 20240101"), 2);
  EXPECT_EQ(run("--db " + (env.root() / "absent.db").string()), 1);
  // A plain SQLite open creates a file that is not there, so a mistyped path could otherwise leave
  // an empty database behind.
  EXPECT_FALSE(fs::exists(env.root() / "absent.db"));
  createWithSql("CREATE TABLE other (x);");
  EXPECT_EQ(run("--db " + db.string()), 1);  // no `date` table
  EXPECT_NE(errors().find("date"), std::string::npos);
}

TEST_F(CalendarGeneratorTest, ListsTheEventsNearMidnight) {
  std::string out = (env.root() / "near.txt").string();
  ASSERT_EQ(std::system((std::string(TAVEMO_CALENDAR_GEN) + " --near-midnight 30 > " + out).c_str()), 0);
  std::string text = tavemo::test::readFile(out);
  EXPECT_NE(text.find("term 22   on 19511223"), std::string::npos) << text;
  EXPECT_NE(text.find("new moon  on 20570928"), std::string::npos) << text;
}
