/*
 * Checks that analytics keeps events and errors in memory and also writes them as JSON lines to
 * analytics/events.jsonl under the caches folder. The shared object belongs to the installed
 * environment, so a TestEnvironment must exist before shared() is called. Failures of the file
 * system are injected to show that they reach neither the caller nor the records in memory.
 */
#include "platform/foundation/Analytics.h"

#include <gtest/gtest.h>

#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

using platform::Analytics;

TEST(Analytics, KeepsEventsAndErrorsAndWritesJsonLines) {
  tavemo::test::TestEnvironment env;
  auto& a = Analytics::shared();
  a.start("ABCDEFGHIJ0123456789");
  a.logEvent("START_TIZHI_EXAM", {{"rid", "-1"}});
  a.logError("-1002", "sql:SELECT 1,error:boom");
  a.logError("Uncaught", "Crash!", std::string("std::runtime_error: x"));
  ASSERT_EQ(a.events("START_TIZHI_EXAM").size(), 1u);
  EXPECT_EQ(a.events("START_TIZHI_EXAM")[0].parameters.at("rid"), "-1");
  // The first argument of logError is the name that errors() looks up.
  ASSERT_EQ(a.errors("-1002").size(), 1u);
  EXPECT_EQ(a.errors("Uncaught")[0].exception, "std::runtime_error: x");
  std::string lines = tavemo::test::readFile(env.folders().caches / "analytics" / "events.jsonl");
  EXPECT_NE(lines.find("\"START_TIZHI_EXAM\""), std::string::npos);
  EXPECT_NE(lines.find("\"Crash!\""), std::string::npos);
  EXPECT_EQ(lines.find("ABCDEFGHIJ0123456789"), std::string::npos);  // the key stays out of the file
}

TEST(Analytics, AFailingDiskLosesOnlyTheFileLinesNeverTheCaller) {
  using Op = tavemo::test::FaultyFileSystem::Op;
  auto files = std::make_shared<tavemo::test::FaultyFileSystem>();
  tavemo::test::TestEnvironment env({.fileSystem = files});
  auto& a = Analytics::shared();
  // Two different steps fail in turn: first the disk is full, then the file cannot be opened.
  files->fillDisk("*events.jsonl");
  a.logEvent("ENTER_FOODLIST");
  files->clear();
  files->inject({.op = Op::Open, .pattern = "*events.jsonl"});
  a.logEvent("ENTER_RECIPES");
  files->clear();
  // With the faults cleared this event must reach the file, so an earlier failure may not switch
  // writing off for good.
  a.logEvent("ENTER_FOOD_SEARCH");
  // In memory every record is kept; the file has what could be written.
  EXPECT_EQ(a.records().size(), 3u);
  std::string lines = tavemo::test::readFile(env.folders().caches / "analytics" / "events.jsonl");
  EXPECT_EQ(lines.find("ENTER_RECIPES"), std::string::npos);
  EXPECT_NE(lines.find("ENTER_FOOD_SEARCH"), std::string::npos);
}
