// The analyzer's constant data (combination table, advice content, names) and its text forms.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "constitution/TizhiAnalyze.h"

namespace tavemo {
namespace {

// ---- combination table ----

// Every subset of `codes` with `size` members, written in ascending order.
void subsets(const std::string& codes, std::size_t size, std::size_t from, std::string prefix,
             std::set<std::string>& out) {
  // A full prefix is stored and ends the branch. Going on from i + 1 keeps the letters ascending
  // and unrepeated: size 2 from "BCD" gives BC, BD and CD.
  if (prefix.size() == size) {
    out.insert(prefix);
    return;
  }
  for (std::size_t i = from; i < codes.size(); ++i) subsets(codes, size, i + 1, prefix + codes[i], out);
}

TEST(TizhiAnalyzeTable, HoldsExactlyTheKeysALookupCanForm) {
  // A stands only by itself and is never combined with the other codes, so it is entered by hand.
  std::set<std::string> expected = {"A"};
  subsets("BCDEFGHI", 1, 0, "", expected);
  subsets("BCDEFGHI", 2, 0, "", expected);
  for (std::size_t size = 3; size <= 7; ++size) subsets("BCDEFGH", size, 0, "", expected);
  // The sum is 1 for A, 8 singles, 28 pairs, and 35 + 35 + 21 + 7 + 1 = 99 larger sets, 136 in
  // all.
  ASSERT_EQ(expected.size(), 136u);

  std::set<std::string> keys;
  std::set<std::string> texts;
  for (const TizhiCombination& entry : TizhiAnalyze::combinationTable()) {
    // The comparison of the two sets further down can't see a repeated key, because a set keeps
    // one copy; the failed insert does.
    EXPECT_TRUE(keys.insert(entry.key).second) << "duplicate key " << entry.key;
    // The priority is one of the types involved.
    EXPECT_NE(entry.key.find(entry.match.priority), std::string::npos) << entry.key;
    EXPECT_EQ(entry.match.priority.size(), 1u) << entry.key;
    EXPECT_FALSE(entry.match.description.empty()) << entry.key;
    texts.insert(entry.match.description);
  }
  EXPECT_EQ(keys, expected);
  // Many keys share an advice text: 136 entries use 53 different ones. Editing one copy of a
  // shared text changes this number.
  EXPECT_EQ(texts.size(), 53u);
}

TEST(TizhiAnalyzeTable, EntriesOfEachSize) {
  // key → priority and advice text, one entry of each kind of key
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"A", "A", "平和体质是一种身心和谐的表现，努力保持吧"},
      {"CI", "C", "因为气虚不固表或有内热的原因，特禀质多同其它体质伴生。要从改变伴生体质入手，特禀质也就自然解决了。"},
      {"BEG", "E", "气虚生寒，寒则凝。寒凝则湿生，湿积为痰。最后成为气虚伴生痰湿。根源在于气虚，但注意不要补养过度。"},
      {"BCDH", "D", "缓则治本，急则治标。首先保证适度滋养阴虚，以免因为体内的阴阳失衡，津液越来越少，阳火相对越来越亢盛导致伴生更多复杂体质。但是滋阴要适度，且要注意避免寒凉。"},
      {"BCDFH", "F", "这几种体质并存调理的关键在疏肝利胆。肝胆功能发挥则湿去，湿去则热不存。同时肝气舒展，则气不郁结。"},
      {"BCDEFH", "H", "郁就是郁结，滞结不通的意思，百病都生于郁结。所以先疏肝、行气、活血。"},
      {"BCDEFGH", "G", "血液运行的通畅是保障身体健康的重要前提。推荐先从养血、活血、化瘀开始调整你的体质。然后再对应补养虚弱之症。"},
  };
  for (const auto& [key, priority, text] : cases) {
    // A new analyzer for each key keeps a match from the previous key from passing for this one.
    TizhiAnalyze analyzer;
    std::vector<std::string> codes;
    // The key is split into one-letter codes, the form the lookup takes: "CI" becomes "C" and "I".
    for (char c : key) codes.emplace_back(1, c);
    analyzer.matchDescriptionByTizhiStr(codes);
    // The result is dereferenced below, so a key without a match must end the test here.
    ASSERT_TRUE(analyzer.matchResult()) << key;
    EXPECT_EQ(analyzer.matchResult()->priority, priority) << key;
    EXPECT_EQ(analyzer.matchResult()->description, text) << key;
  }
}

TEST(TizhiAnalyzeTable, KeyIsSortedAndLeavesIOutFromThreeCodes) {
  EXPECT_EQ(TizhiAnalyze::combinationKey({"I", "B"}), "BI");
  EXPECT_EQ(TizhiAnalyze::combinationKey({"I", "F", "B"}), "BF");
  EXPECT_EQ(TizhiAnalyze::combinationKey({"H", "C", "E", "I"}), "CEH");
  EXPECT_EQ(TizhiAnalyze::combinationKey({"I"}), "I");
  EXPECT_EQ(TizhiAnalyze::combinationKey({}), "");
}

// ---- names ----

TEST(TizhiAnalyzeNames, ShortNamesOfTheNineTypes) {
  // The names stand in the order of kCodes, A to I, since both are read with the same index.
  const char* names[] = {"平和", "气虚", "阳虚", "阴虚", "痰湿", "湿热", "血瘀", "气郁", "特禀"};
  for (std::size_t i = 0; i < 9; ++i)
    EXPECT_EQ(TizhiAnalyze::tizhiNameByTizhi(std::string(1, TizhiScores::kCodes[i])), names[i]);
  for (const char* unknown : {"N", "X", "", "AB", "a"}) EXPECT_FALSE(TizhiAnalyze::tizhiNameByTizhi(unknown)) << unknown;
}

// ---- advice content ----

struct Shape {
  std::string code;
  std::string gender;
  // The titles in display order, each with its number of paragraphs; sub-headings inside a section
  // count as paragraphs.
  std::vector<std::pair<std::string, std::size_t>> sections;
};

TEST(TizhiAnalyzeContent, SectionTitlesAndParagraphCounts) {
  // The last section has this title for every type and both genders.
  const std::string improve = "想改善，这么办！";
  const std::vector<Shape> shapes = {
      {"A", "1", {{"平和质，是什么意思？", 4}, {"平和质还有这些优点", 5}, {"平和质怎么来？", 7}, {"也许你不是真平和质！", 3}, {improve, 9}}},
      {"A", "2", {{"平和质，是什么意思？", 4}, {"平和质还有这些优点", 5}, {"平和质怎么来？", 7}, {"也许你不是真平和质！", 3}, {improve, 9}}},
      {"B", "1", {{"气虚，究竟是什么意思？", 2}, {"气虚质的困扰", 9}, {"我为什么会气虚？", 7}, {"这些是气虚最需要警惕的", 5}, {improve, 15}}},
      {"B", "2", {{"气虚，究竟是什么意思？", 2}, {"气虚质的困扰", 9}, {"我为什么会气虚？", 7}, {"这些是气虚最需要警惕的", 6}, {improve, 15}}},
      {"C", "1", {{"阳虚，究竟是什么意思？", 3}, {"阳虚质的困扰", 11}, {"我为什么会阳虚？", 13}, {"这些是阳虚最需要警惕的", 9}, {improve, 18}}},
      {"C", "2", {{"阳虚，究竟是什么意思？", 3}, {"阳虚质的困扰", 12}, {"我为什么会阳虚？", 12}, {"这些是阳虚最需要警惕的", 10}, {improve, 18}}},
      {"D", "1", {{"阴虚，究竟是什么意思？", 3}, {"阴虚质的困扰", 8}, {"我为什么会阴虚？", 7}, {"这些是阴虚最需要警惕的", 5}, {improve, 12}}},
      {"D", "2", {{"阴虚，究竟是什么意思？", 4}, {"阴虚质的困扰", 9}, {"我为什么会阴虚？", 6}, {"这些是阴虚最需要警惕的", 6}, {improve, 12}}},
      {"E", "1", {{"痰湿，究竟是什么意思？", 4}, {"痰湿质的困扰", 6}, {"我为什么会痰湿？", 7}, {"这些是痰湿质最需要警惕的", 4}, {improve, 14}}},
      {"E", "2", {{"痰湿，究竟是什么意思？", 4}, {"痰湿质的困扰", 6}, {"我为什么会痰湿？", 7}, {"这些是痰湿质最需要警惕的", 5}, {improve, 15}}},
      {"F", "1", {{"湿热，究竟是什么意思？", 3}, {"湿热质的困扰", 7}, {"我为什么会湿热？", 7}, {"这些是湿热质最需要警惕的", 5}, {improve, 16}}},
      {"F", "2", {{"湿热，究竟是什么意思？", 3}, {"湿热质的困扰", 9}, {"我为什么会湿热？", 7}, {"这些是湿热质最需要警惕的", 5}, {improve, 16}}},
      {"G", "1", {{"血瘀，究竟是什么意思？", 3}, {"血瘀质的困扰", 7}, {"我为什么会血瘀？", 5}, {"这些是血瘀质最需要警惕的", 5}, {improve, 12}}},
      {"G", "2", {{"血瘀，究竟是什么意思？", 4}, {"血瘀质的困扰", 7}, {"我为什么会血瘀？", 6}, {"这些是血瘀质最需要警惕的", 6}, {improve, 12}}},
      {"H", "1", {{"气郁，究竟是什意思？", 4}, {"气郁的困扰", 10}, {"我为什么会气郁？", 4}, {"这些是气郁质最需要警惕的", 4}, {improve, 15}}},
      {"H", "2", {{"气郁，究竟是什么意思？", 4}, {"气郁质的困扰", 11}, {"我为什么会气郁？", 5}, {"这些是气郁质最需要警惕的", 5}, {improve, 15}}},
      {"I", "1", {{"特禀，究竟是什么意思？", 3}, {"特禀质的解决", 2}, {"我为什么会过敏？", 6}, {"这些是特禀质最需要警惕的", 1}, {improve, 11}}},
      {"I", "2", {{"特禀，究竟是什么意思？", 3}, {"特禀质的解决", 2}, {"我为什么会过敏？", 6}, {"这些是特禀质最需要警惕的", 1}, {improve, 11}}},
  };
  for (const Shape& shape : shapes) {
    // Names the type and gender, such as "B2", in a failure message from the inner loop.
    SCOPED_TRACE(shape.code + shape.gender);
    const auto& sections = TizhiAnalyze::getTizhiConfigByTizhi(shape.code, shape.gender);
    // The loop below indexes both lists with i, so they must have the same length before it
    // starts.
    ASSERT_EQ(sections.size(), shape.sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
      EXPECT_EQ(sections[i].title, shape.sections[i].first);
      EXPECT_EQ(sections[i].content.size(), shape.sections[i].second) << sections[i].title;
      for (const std::string& paragraph : sections[i].content) EXPECT_FALSE(paragraph.empty());
    }
  }
}

// A sub-heading is recognised by nothing but its final full-width colon "："; an ASCII colon
// doesn't count. The content tests below depend on this mark.
bool endsWithColon(const std::string& text) { return text.ends_with("："); }

TEST(TizhiAnalyzeContent, ImproveSectionOpensWithASubHeadingAndNoHeadingStandsAlone) {
  for (char code : TizhiScores::kCodes) {
    for (const char* gender : {"1", "2"}) {
      SCOPED_TRACE(std::string(1, code) + gender);
      // The improvement section is taken as the last one, whatever its index.
      const auto& content = TizhiAnalyze::getTizhiConfigByTizhi(std::string(1, code), gender).back().content;
      ASSERT_FALSE(content.empty());
      // The first paragraph must be a heading and the last must not be, so no text lacks a heading
      // and no heading is left without text at the end.
      EXPECT_TRUE(endsWithColon(content.front()));
      EXPECT_FALSE(endsWithColon(content.back()));
      // Compares each paragraph with the one before it, so it starts at 1. Two headings in a row
      // would leave the first one empty.
      for (std::size_t i = 1; i < content.size(); ++i)
        EXPECT_FALSE(endsWithColon(content[i - 1]) && endsWithColon(content[i])) << content[i - 1];
      // Only the improvement section has sub-headings.
      const auto& sections = TizhiAnalyze::getTizhiConfigByTizhi(std::string(1, code), gender);
      // Stops before the last section. Adding 1 on the left avoids subtracting from an unsigned
      // size, which would wrap round if there were no sections.
      for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
        for (const auto& paragraph : sections[s].content) EXPECT_FALSE(endsWithColon(paragraph)) << paragraph;
      }
    }
  }
}

TEST(TizhiAnalyzeContent, EveryBiasedTypeIsAdvisedOnItsMood) {
  // A is left out on purpose, as the rule covers only the biased types B to I.
  for (char code : std::string("BCDEFGHI")) {
    for (const char* gender : {"1", "2"}) {
      const auto& content = TizhiAnalyze::getTizhiConfigByTizhi(std::string(1, code), gender).back().content;
      int mood = 0;
      // Only headings are counted, and one may open with any of the three words for mood. A body
      // paragraph that starts with such a word doesn't count.
      for (const std::string& paragraph : content)
        if (endsWithColon(paragraph) && (paragraph.starts_with("心情") || paragraph.starts_with("心态") ||
                                         paragraph.starts_with("情绪")))
          ++mood;
      // Exactly one is expected, so a second mood heading fails as well as a missing one.
      EXPECT_EQ(mood, 1) << code << gender;
    }
  }
}

TEST(TizhiAnalyzeContent, FemaleTextsDifferForTheBiasedTypesBesidesI) {
  // Joins the paragraphs of all sections into one list and leaves the titles out, so a difference
  // in a title alone doesn't count as a different text.
  auto paragraphs = [](const std::string& code, const std::string& gender) {
    std::vector<std::string> all;
    for (const auto& section : TizhiAnalyze::getTizhiConfigByTizhi(code, gender))
      all.insert(all.end(), section.content.begin(), section.content.end());
    return all;
  };
  for (const char* code : {"B", "C", "D", "E", "F", "G", "H"}) EXPECT_NE(paragraphs(code, "1"), paragraphs(code, "2")) << code;
  for (const char* code : {"A", "I"}) EXPECT_EQ(paragraphs(code, "1"), paragraphs(code, "2")) << code;
}

TEST(TizhiAnalyzeContent, BalancedTypeImproveSection) {
  // The fixed positions count headings and paragraphs together: heading 0 has paragraphs 1 and 2,
  // heading 3 has 4, and heading 5 has 6. Inserting a paragraph moves all that follow.
  const auto& improve = TizhiAnalyze::getTizhiConfigByTizhi("A", "1").at(4).content;
  EXPECT_EQ(improve.at(0), "饮食有原则：");
  EXPECT_EQ(improve.at(3), "避寒就温：");
  EXPECT_EQ(improve.at(6), "每天 30—45 分钟的适度运动，避免大汗淋漓和过长时间的运动。");
  EXPECT_EQ(TizhiAnalyze::getTizhiConfigByTizhi("A", "2").at(0).content.at(0), "令人羡慕，只占中国人群的 30% 左右。");
}

// A wrong code or gender gives an empty list and no error. The last case has valid values in
// swapped order, which must not match either.
TEST(TizhiAnalyzeContent, UnknownCodeOrGenderGivesNoSections) {
  EXPECT_TRUE(TizhiAnalyze::getTizhiConfigByTizhi("N", "1").empty());
  EXPECT_TRUE(TizhiAnalyze::getTizhiConfigByTizhi("A", "0").empty());
  EXPECT_TRUE(TizhiAnalyze::getTizhiConfigByTizhi("", "").empty());
  EXPECT_TRUE(TizhiAnalyze::getTizhiConfigByTizhi("1", "A").empty());
}

// ---- answer texts ----

TEST(TizhiAnalyzeText, AnswerTextRoundTrip) {
  // Spaces around the id and the answer are accepted when reading but not written back, so " 46 :
  // 4" returns as "46:4".
  auto answers = TizhiAnalyze::parseAnswerText("14:0,50:2, 46 : 4");
  ASSERT_TRUE(answers);
  EXPECT_EQ(answers->count(), 3u);
  EXPECT_EQ(*answers->objectForKey("46"), "4");
  // The entries keep the order in which they were read: 46 stays behind 50 and isn't sorted before
  // it.
  EXPECT_EQ(TizhiAnalyze::answerText(*answers), "14:0,50:2,46:4");
}

TEST(TizhiAnalyzeText, MalformedAnswerTextGivesNothing) {
  // One bad entry rejects the whole text. Ids run from 1 to 67 and answers from 0 to 4, so 0, 68,
  // 5 and -1 fall just outside; a repeated id, an empty entry and a wrong separator are refused
  // too.
  for (const char* bad : {"", " ", "14", "14:", ":2", "14:5", "14:-1", "0:1", "68:1", "x:1", "14:1:2", "14:0,14:1",
                          "14:0,,50:2", "14:0;50:2", "14:1.5"}) {
    EXPECT_FALSE(TizhiAnalyze::parseAnswerText(bad)) << bad;
  }
}

TEST(TizhiAnalyzeText, CompleteAnswerSet) {
  std::string male;
  for (int id = 1; id <= 67; ++id) {
    // Of the 67 ids these seven are skipped, which leaves the 60 answers of a complete set. Id 46
    // stays in while 45 is left out.
    if (id == 9 || id == 15 || id == 20 || id == 21 || id == 52 || id == 54 || id == 45) continue;
    male += (male.empty() ? "" : ",") + std::to_string(id) + ":1";
  }
  auto answers = TizhiAnalyze::parseAnswerText(male);
  ASSERT_TRUE(answers);
  EXPECT_TRUE(TizhiAnalyze::isCompleteAnswerSet(*answers));

  TizhiAnswers both = *answers;
  // The value comes first and the key second: this answers id 45 with 1. With 45 beside 46 the set
  // has 61 entries and is refused.
  both.setObject("1", "45");
  EXPECT_FALSE(TizhiAnalyze::isCompleteAnswerSet(both));

  TizhiAnswers shared = *answers;  // 60 entries, but one is a never-asked copy id
  shared.removeObjectForKey("14");
  shared.setObject("1", "9");
  EXPECT_FALSE(TizhiAnalyze::isCompleteAnswerSet(shared));

  // With one answer missing the set has 59 entries and isn't complete.
  TizhiAnswers short59 = *answers;
  short59.removeObjectForKey("67");
  EXPECT_FALSE(TizhiAnalyze::isCompleteAnswerSet(short59));
}

// ---- result dictionary as JSON ----

TEST(TizhiAnalyzeJson, ResultDictionaryForm) {
  // B scores higher than D, 46.88 against 43.75, yet D is the type and the youxian here, with B in
  // jianyou and H, at 30.5, in qingxiang. The gender goes in as the number 2 and comes out as the
  // text "2".
  auto result = TizhiAnalyze::analyzeScoreString("A:25,B:46.88,C:0,D:43.75,E:0,F:0,G:0,H:30.5,I:0", 2);
  ASSERT_TRUE(result);
  EXPECT_EQ(jsonText(result->toJson()),
            R"({"tizhi":"D","jianyou":["B"],"qingxiang":["H"],"youxian":"D",)"
            R"("description":"可能存在脾湿胃燥兼肾虚的问题，可以先滋养阴虚，但要注意寒凉之物要尽量少用，以免伤脾胃。",)"
            R"("scores":{"A":25,"B":46.88,"C":0,"D":43.75,"E":0,"F":0,"G":0,"H":30.5,"I":0},"gender":"2"})");

  // The first JSON text has no "detail" because none was set. It is filled in now so that the way
  // back covers this optional field too.
  result->detail = "14:0,50:2";
  auto back = TizhiAnalyzeResult::fromJson(result->toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *result);
  // Checked by itself too, so that a lost detail is reported plainly.
  EXPECT_EQ(back->detail, "14:0,50:2");
}

TEST(TizhiAnalyzeJson, ScoresMayBeTexts) {
  auto value = parseJson(R"({"tizhi":"A","jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)"
                         R"("scores":{"I":"0","H":"0","G":"0","F":"0","E":"0","D":"0","C":"0","B":"31.25","A":"75"},)"
                         R"("gender":1})");
  ASSERT_TRUE(value);
  auto result = TizhiAnalyzeResult::fromJson(*value);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->scores.scoreString(), "A:75,B:31.25,C:0,D:0,E:0,F:0,G:0,H:0,I:0");
  EXPECT_EQ(result->gender, "1");
}

TEST(TizhiAnalyzeJson, MalformedResultGivesNothing) {
  const std::string scores = R"("scores":{"A":75,"B":0,"C":0,"D":0,"E":0,"F":0,"G":0,"H":0,"I":0})";
  const std::string good = R"({"tizhi":"A","jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)" + scores +
                           R"(,"gender":"1"})";
  // The unchanged form has to be accepted first; otherwise the refusals below could come from a
  // fault common to all of them.
  ASSERT_TRUE(TizhiAnalyzeResult::fromJson(*parseJson(good)));
  // Each entry breaks one thing: not an object, no type, an unknown type, a list given as text, an
  // unknown code in a list, missing scores, a score that isn't a number, no gender, and a detail
  // that isn't text.
  const std::string bad[] = {
      "[]",
      R"({"jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)" + scores + R"(,"gender":"1"})",
      R"({"tizhi":"N","jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)" + scores + R"(,"gender":"1"})",
      R"({"tizhi":"A","jianyou":"B","qingxiang":[],"youxian":"A","description":"x",)" + scores + R"(,"gender":"1"})",
      R"({"tizhi":"A","jianyou":["X"],"qingxiang":[],"youxian":"A","description":"x",)" + scores + R"(,"gender":"1"})",
      R"({"tizhi":"A","jianyou":[],"qingxiang":[],"youxian":"A","description":"x","scores":{"A":75},"gender":"1"})",
      R"({"tizhi":"A","jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)"
      R"("scores":{"A":"abc","B":0,"C":0,"D":0,"E":0,"F":0,"G":0,"H":0,"I":0},"gender":"1"})",
      R"({"tizhi":"A","jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)" + scores + "}",
      R"({"tizhi":"A","jianyou":[],"qingxiang":[],"youxian":"A","description":"x",)" + scores +
          R"(,"gender":"1","detail":5})",
  };
  for (const std::string& text : bad) {
    auto value = parseJson(text);
    // All of them are valid JSON, so the refusal must come from fromJson and not from the parser.
    ASSERT_TRUE(value) << text;
    EXPECT_FALSE(TizhiAnalyzeResult::fromJson(*value)) << text;
  }
}

}  // namespace
}  // namespace tavemo
