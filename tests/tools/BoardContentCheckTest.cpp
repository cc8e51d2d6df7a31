// tavemo-content-check --board on the real content and on broken copies of it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class BoardContentCheckTest : public ::testing::Test {
 protected:
  tavemo::test::TestEnvironment env;

  // A copy of the server's content with `from` replaced by `to` in one file.
  fs::path brokenCopy(const std::string& file, const std::string& from, const std::string& to) {
    fs::path copy = env.root() / ("content-" + std::to_string(copies++));
    fs::copy(TAVEMO_SERVER_CONTENT_SOURCE, copy, fs::copy_options::recursive);
    std::string text = tavemo::test::readFile(copy / file);
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    tavemo::test::writeFile(copy / file, text);
    return copy;
  }
  // Exit code; what it printed into `out`.
  int check(const fs::path& content, std::string& out) {
    auto file = env.root() / "out.txt";
    std::string command = std::string(TAVEMO_CONTENT_CHECK) + " --board " + content.string() + " >" + file.string() + " 2>&1";
    int status = std::system(command.c_str());
    out = tavemo::test::readFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int copies = 0;
};

}  // namespace

TEST_F(BoardContentCheckTest, TheShippedBoardPasses) {
  std::string out;
  EXPECT_EQ(check(TAVEMO_SERVER_CONTENT_SOURCE, out), 0) << out;
  EXPECT_EQ(out, "");
}

TEST_F(BoardContentCheckTest, ATagTakenFromAnItemFailsByItsWordsAndInTheSweep) {
  // 寒露护脚 without foot-soak: its words still say 泡脚, and the sweep, judging it by its
  // words, finds it offered to diabetics.
  std::string out;
  fs::path copy = brokenCopy("board/items.json", R"(晚上用温水泡泡脚。", ["foot-soak"]])", R"(晚上用温水泡泡脚。", []])");
  EXPECT_EQ(check(copy, out), 1);
  EXPECT_NE(out.find("寒露护脚 lacks the tag foot-soak"), std::string::npos) << out;
  EXPECT_NE(out.find("寒露护脚 is offered against the rule table to type none, disease 6"), std::string::npos) << out;
  // The crab without its nature reaches the cold-prone type's board.
  copy = brokenCopy("board/items.json", R"(["shellfish", "cold", "fawu")", R"(["shellfish", "fawu")");
  EXPECT_EQ(check(copy, out), 1);
  EXPECT_NE(out.find("吃只秋蟹 lacks the tag cold"), std::string::npos) << out;
  EXPECT_NE(out.find("吃只秋蟹 is offered against the rule table to type C"), std::string::npos) << out;
}

TEST_F(BoardContentCheckTest, ATypesOwnGuideListingWhatTheTypeMustNotBeOfferedFails) {
  // 羊肉 (发物) in the allergic type's guide, in place of 猪瘦肉.
  std::string out;
  fs::path copy = brokenCopy("scenes/guides/tizhi-I.json", R"("183",
       "179")", R"("183",
       "184")");
  EXPECT_EQ(check(copy, out), 1);
  EXPECT_NE(out.find("tizhi-I.json: goods \"184\" (羊肉) is offered to its own type I"), std::string::npos) << out;
}

TEST_F(BoardContentCheckTest, ARuleTakenFromTheTableAndAPromiseOfCureFail) {
  std::string out;
  fs::path copy = brokenCopy("rules/rules.json", R"({"tag": "foot-soak", "text": "要用热水泡，糖尿病患者脚上的感觉常会变迟钝，容易烫伤，不宜泡脚，想泡先问医生"}, )", "");
  EXPECT_EQ(check(copy, out), 1);
  EXPECT_NE(out.find("lets disease 6 be offered foot-soak"), std::string::npos) << out;
  copy = brokenCopy("board/items.json", "有助于控制餐后血糖", "能根治糖尿病");
  EXPECT_EQ(check(copy, out), 1);
  EXPECT_NE(out.find("饭后散步 promises a cure"), std::string::npos) << out;
}
