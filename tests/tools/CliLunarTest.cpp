// tavemo-cli lunar on the shipped database and from the computation.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "common/Json.h"
#include "platform/foundation/AppFolders.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the lunar subcommand in a child process and checks either its JSON or its error text.
// Single days are looked up in a database named with --db, while the listing of a year is asked
// for without one. Across the tests, exit 2 means the arguments were refused and exit 1 that the
// data could not be found.
class CliLunarTest : public ::testing::Test {
 protected:
  tavemo::test::TestEnvironment env;

  // Exit code; stdout into `out`.
  int run(const std::string& arguments, std::string& out) {
    auto file = env.root() / "out.txt";
    // Both streams go to one file, so the tests can search out for error messages; on success,
    // stray stderr text would also spoil the JSON.
    std::string command = std::string(TAVEMO_CLI) + " lunar " + arguments + " >" + file.string() + " 2>&1";
    int status = std::system(command.c_str());
    out = tavemo::test::readFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string shippedDb() const { return (platform::AppFolders::defaultResources() / "tavemo.db").string(); }
};

}  // namespace

TEST_F(CliLunarTest, PrintsTheRecordOfADay) {
  std::string out;
  ASSERT_EQ(run("20230322 --db " + shippedDb(), out), 0) << out;
  auto json = tavemo::parseJson(out);
  ASSERT_TRUE(json) << out;
  EXPECT_EQ(tavemo::jsonText(*json), R"({"nongli":"闰二月初一","jieqiID":"4","jieqi":"春分","date":"3月22日"})");
}

TEST_F(CliLunarTest, RefusesBadDaysAndMissingRows) {
  std::string out;
  EXPECT_EQ(run("20230231 --db " + shippedDb(), out), 2);
  EXPECT_EQ(run("2023-03-22", out), 2);
  // A real date, so it passes the argument check and fails only at the lookup, unlike 30 or 31
  // February.
  EXPECT_EQ(run("18991231 --db " + shippedDb(), out), 1);
  EXPECT_NE(out.find("no calendar row"), std::string::npos) << out;
  EXPECT_EQ(run("20230322 --db " + (env.root() / "absent.db").string(), out), 1);
  EXPECT_NE(out.find("no such database"), std::string::npos) << out;
}

TEST_F(CliLunarTest, ListsTheNewMoonsAndTermsOfAYear) {
  std::string out;
  ASSERT_EQ(run("--year 2025", out), 0) << out;
  auto json = tavemo::parseJson(out);
  ASSERT_TRUE(json) << out;
  const auto& moons = (*json)["newMoons"];
  const auto& terms = (*json)["solarTerms"];
  ASSERT_EQ(moons.size(), 12u);  // 2025-01-29 … 2025-12-20
  EXPECT_EQ(moons[0]["day"], "20250129");
  EXPECT_EQ(moons[0]["month"], "正月");
  // The list follows the year's new moons: index 0 is 正月, index 5 is 六月, and the leap month comes
  // right after it at index 6.
  EXPECT_EQ(moons[6]["month"], "闰六月");
  ASSERT_EQ(terms.size(), 24u);
  // Terms are in date order, not id order: the year opens with 小寒 and closes with 冬至.
  EXPECT_EQ(terms[0]["jieqi"], "小寒");
  EXPECT_EQ(terms[23]["jieqi"], "冬至");
  EXPECT_EQ(terms[23]["day"], "20251221");
  EXPECT_EQ(run("--year 1900", out), 2);
}
