// The analyzer's content file: the shipped one passes its checks, and each kind of broken
// file is refused with the fault named, by the reader and by the build's check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "common/Json.h"
#include "constitution/TizhiContent.h"
#include "platform/foundation/AppFolders.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

// Uses the shipped JSON as the one good sample and derives each broken file from it by a single
// edit. The edited copy is dumped to text and parsed again, so a fault passes through the same
// reader as a real file; parse() then returns nothing and describes the fault in its error
// argument. The last test writes a good and a broken file to a temporary folder and runs the
// separate check program on them, judging it by exit status alone.
std::string shippedText() {
  return test::readFile(platform::AppFolders::defaultResources() / TizhiContent::kResourceName);
}

TEST(TizhiContent, ShippedFileIsCompleteAndIsWhatTheAnalyzerUses) {
  std::string error;
  auto content = TizhiContent::parse(shippedText(), error);
  ASSERT_TRUE(content) << error;
  EXPECT_EQ(content->combinations().size(), 136u);
  EXPECT_EQ(content->pictureCount('H', '2'), 11);
  EXPECT_EQ(content->pictureCount('H', '0'), 0);
  // Compares addresses, so both calls must return the same stored object and not merely equal
  // copies.
  EXPECT_EQ(&TizhiAnalyze::getTizhiConfigByTizhi("B", "2"), &TizhiContent::shipped().sections("B", "2"));
  EXPECT_EQ(TizhiContent::shipped().sections("B", "2").size(), TizhiContent::kSectionCount);
}

TEST(TizhiContent, BrokenFilesAreRefusedWithTheFaultNamed) {
  struct Case {
    const char* fault;
    std::function<void(Json&)> breakIt;
    const char* named;
  };
  // Each row makes one edit and gives a fragment of the message it must cause. JSON indexes start
  // at 0 but messages count sections from 1, so the edit at [1] is reported as section 2. A text
  // ending in a full-width colon acts as a sub-heading.
  const std::vector<Case> cases = {
      {"a gender missing", [](Json& j) { j["advice"].erase("2"); }, "advice 2: missing"},
      {"a type missing", [](Json& j) { j["advice"]["1"].erase("F"); }, "advice 1 F: missing"},
      {"four sections", [](Json& j) { j["advice"]["2"]["C"].erase(4); }, "advice 2 C: expected 5 sections"},
      {"an empty paragraph", [](Json& j) { j["advice"]["1"]["A"][1]["content"][0] = ""; }, "advice 1 A section 2"},
      {"a title that is a number", [](Json& j) { j["advice"]["1"]["B"][0]["title"] = 3; }, "needs a title"},
      {"a sub-heading in an early section", [](Json& j) { j["advice"]["1"]["D"][2]["content"][0] = "饮食："; },
       "sub-heading out of place"},
      {"a last section ending in a sub-heading", [](Json& j) { j["advice"]["2"]["I"][4]["content"].push_back("起居："); },
       "sub-heading out of place"},
      {"a combination missing", [](Json& j) { j["combinations"].erase(j["combinations"].size() - 1); },
       "exactly those a lookup can form"},
      {"a key twice", [](Json& j) { j["combinations"].push_back(j["combinations"][3]); }, "twice"},
      {"a priority outside its key", [](Json& j) { j["combinations"][1][1] = "H"; }, "priority must be one of its types"},
      {"a text number past the end", [](Json& j) { j["combinations"][0][2] = 999; }, "no text number 999"},
      {"a text nobody uses", [](Json& j) { j["combinationTexts"].push_back("多余"); }, "used by no combination"},
      {"an entry of the wrong shape", [](Json& j) { j["combinations"][0] = Json::array({"A", "A"}); }, "[key, priority, text number]"},
      {"no pictures for a type", [](Json& j) { j["pictures"]["G"] = Json::array({8, 0}); }, "pictures G"},
  };
  const Json shipped = *parseJson(shippedText());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // A fresh copy for each row keeps faults from adding up and hiding one another.
    Json broken = shipped;
    c.breakIt(broken);
    std::string error;
    EXPECT_FALSE(TizhiContent::parse(broken.dump(), error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(TizhiContent::parse("{\"advice\": ", error));
  EXPECT_EQ(error, "not a JSON object");
}

TEST(TizhiContent, BuildCheckFailsOnABrokenFile) {
  test::TestEnvironment env;
  auto good = env.root() / "good.json";
  auto bad = env.root() / "bad.json";
  test::writeFile(good, shippedText());
  Json broken = *parseJson(shippedText());
  broken["advice"]["1"].erase("A");
  test::writeFile(bad, broken.dump());
  auto run = [](const std::filesystem::path& file) {
    return std::system((std::string(TAVEMO_CONTENT_CHECK) + " " + file.string() + " 2>/dev/null").c_str());
  };
  // This gives the two checks below their meaning, because a program that cannot be started also
  // returns a nonzero status.
  EXPECT_EQ(run(good), 0);
  EXPECT_NE(run(bad), 0);
  EXPECT_NE(run(env.root() / "missing.json"), 0);
}

}  // namespace
}  // namespace tavemo
