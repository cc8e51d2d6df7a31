// Scoring and classification of the constitution analyzer, from answers and from stored scores.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "constitution/TizhiAnalyze.h"

namespace tavemo {
namespace {

using Codes = std::vector<std::string>;

// Expected advice texts under the numbers that the case tables carry in their advice field. They
// are read with at(), so a number without an entry throws instead of matching an empty text.
const std::map<int, std::string> kAdvice = {
    {1, "平和体质是一种身心和谐的表现，努力保持吧"},
    {2, "气虚体质肺、脾、肾内脏功能不强，注意不伤脾胃，适当补脾。"},
    {4, "阴虚上火，镇静安神为主，不要过度用寒凉消火会损伤阳气，补水滋阴才是根本。"},
    {5, "痰湿体质多为脾虚失司，水谷精微运化障碍，以致湿浊留滞。注意健脾祛湿。"},
    {9, "特禀体质的成因主要是肺、肾、脾三脏的气血功能失调造成的，对症调养。"},
    {10, "气虚阳虚同时存在很常见，先强健脾胃，自然营养吸收顺畅，同时注意不损伤阳气。"},
    {11, "可能存在脾湿胃燥兼肾虚的问题，可以先滋养阴虚，但要注意寒凉之物要尽量少用，以免伤脾胃。"},
    {13, "若气虚夹杂湿热要注意祛湿同时不要过食寒凉，以免损伤脾胃。"},
    {16, "因为气虚不固表或有内热的原因，特禀质多同其它体质伴生。要从改变伴生体质入手，特禀质也就自然解决了。"},
    {21, "郁就是郁结，滞结不通的意思，百病都生于郁结。所以先疏肝、行气、活血。"},
    {43, "血液运行的通畅是保障身体健康的重要前提。推荐先从养血、活血、化瘀开始调整你的体质。然后再对应补养虚弱之症。"},
};

// The ids one person is asked: 1 … 67 without the shared copies, with one gender item.
std::vector<int> askedIds(int gender) {
  // 67 ids minus six shared copies and one gender item leave 60. Gender 1 gets item 46; any other
  // value gets 45.
  std::vector<int> ids;
  for (int id = 1; id <= 67; ++id) {
    if (id == 9 || id == 15 || id == 20 || id == 21 || id == 52 || id == 54) continue;
    if (id == 45 && gender == 1) continue;
    if (id == 46 && gender != 1) continue;
    ids.push_back(id);
  }
  return ids;
}

// setObject takes the value first and the key second, so the answer index is stored under the
// question id, both as text.
TizhiAnswers uniformAnswers(int index, int gender) {
  TizhiAnswers answers;
  for (int id : askedIds(gender)) answers.setObject(std::to_string(index), std::to_string(id));
  return answers;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. The case tables count on codes left out of the map staying below 30.
TizhiScores scoresOf(const std::map<std::string, float>& given) {
  TizhiScores scores;
  for (const auto& [code, value] : given) EXPECT_TRUE(scores.setScore(code, value)) << code;
  return scores;
}

// Takes the path for known scores: scores and gender must be set before analyze(), which has to be
// called explicitly here.
TizhiAnalyzeResult classify(const std::map<std::string, float>& given, int gender = 1) {
  TizhiAnalyze analyzer;
  analyzer.setTestScore(scoresOf(given));
  analyzer.setGender(gender);
  analyzer.analyze();
  EXPECT_TRUE(analyzer.results().has_value());
  return analyzer.results().value_or(TizhiAnalyzeResult{});
}

// ---- scoring ----

struct UniformCase {
  int index;
  float a;
  float others;
  std::string tizhi;
  Codes jianyou;
  int advice;
};

TEST(TizhiAnalyzeScoring, UniformAnswerSetsScoreAndClassify) {
  // A plain item is worth index + 1 points, a reversed one 5 - index, and a score is (points -
  // items) / (4 × items) in percent. Six of A's eight items are reversed, so index 1 gives A 6×4 +
  // 2×2 = 28 points and (28 - 8) / 32 = 62.5, while the other types get 2 points per item, which
  // is 25.
  const UniformCase cases[] = {
      {0, 75, 0, "A", {}, 1},
      {1, 62.5f, 25, "A", {}, 1},
      {2, 50, 50, "G", {"B", "C", "D", "E", "F", "H", "I"}, 43},
      {4, 25, 100, "G", {"B", "C", "D", "E", "F", "H", "I"}, 43},
  };
  for (const auto& c : cases) {
    for (int gender : {1, 2}) {
      SCOPED_TRACE("index " + std::to_string(c.index) + " gender " + std::to_string(gender));
      // The constructor that takes answers scores and classifies at once, so results() is filled
      // without a call to analyze().
      TizhiAnalyze analyzer(uniformAnswers(c.index, gender), gender);
      ASSERT_TRUE(analyzer.results());
      const TizhiAnalyzeResult& r = *analyzer.results();
      EXPECT_EQ(r.scores.score("A"), c.a);
      for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(r.scores.score(i), c.others) << TizhiScores::kCodes[i];
      EXPECT_EQ(r.tizhi, c.tizhi);
      EXPECT_EQ(r.youxian, c.tizhi);
      EXPECT_EQ(r.description, kAdvice.at(c.advice));
      EXPECT_EQ(r.jianyou, c.jianyou);
      EXPECT_TRUE(r.qingxiang.empty());
      EXPECT_EQ(r.gender, std::to_string(gender));
      EXPECT_FALSE(r.detail.has_value());
    }
  }
}

TEST(TizhiAnalyzeScoring, SharedItemsCountTheUnreversedAnswerForTheSecondType) {
  // Item 2 at index 4 falls from 5 points to 1 for A, a loss of 4/32 = 12.5, and its copy in B
  // rises by the same amount. C, G and H have seven items, so 4 points are 4/28 = 14.29 there.
  // Item 13 is shared by B and C and leaves A at 75.
  struct Case {
    int asked;
    std::map<std::string, float> expected;  // scores that move; the rest stay as for all zeros
  };
  // From all answers at 0 (A 75, the rest 0), one shared item answered at 4.
  const Case cases[] = {
      {2, {{"A", 62.5f}, {"B", 12.5f}}},  {3, {{"A", 62.5f}, {"B", 12.5f}}},
      {4, {{"A", 62.5f}, {"H", 14.29f}}}, {5, {{"A", 62.5f}, {"C", 14.29f}}},
      {8, {{"A", 62.5f}, {"G", 14.29f}}}, {13, {{"B", 12.5f}, {"C", 14.29f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.asked));
    TizhiAnswers answers = uniformAnswers(0, 1);
    answers.setObject("4", std::to_string(c.asked));
    TizhiAnalyze analyzer(answers, 1);
    ASSERT_TRUE(analyzer.testScore());
    for (char code : TizhiScores::kCodes) {
      std::string key(1, code);
      float expected = c.expected.count(key) ? c.expected.at(key) : (code == 'A' ? 75.0f : 0.0f);
      EXPECT_EQ(analyzer.testScore()->score(key), expected) << key;
    }
  }
}

TEST(TizhiAnalyzeScoring, GivenAnswerSetStaysUnchanged) {
  TizhiAnswers answers = uniformAnswers(3, 2);
  TizhiAnalyze analyzer(answers, 2);
  // Scoring counts shared items twice, but their copies must not appear in the kept answer list.
  EXPECT_EQ(analyzer.selectedList().count(), 60u);
  EXPECT_EQ(TizhiAnalyze::answerText(analyzer.selectedList()), TizhiAnalyze::answerText(answers));
  EXPECT_FALSE(analyzer.selectedList().contains("9"));
}

TEST(TizhiAnalyzeScoring, GenderFollowsTheAnsweredGenderQuestion) {
  // The gender argument contradicts the answered item, and the answered item decides.
  TizhiAnalyze male(uniformAnswers(0, 1), 2);  // holds 46, not 45
  ASSERT_TRUE(male.results());
  EXPECT_EQ(male.gender(), 1);
  EXPECT_EQ(male.results()->gender, "1");

  TizhiAnalyze female(uniformAnswers(0, 2), 1);  // holds 45, not 46
  ASSERT_TRUE(female.results());
  EXPECT_EQ(female.gender(), 2);
  EXPECT_EQ(female.results()->gender, "2");
  // Either variant is F's sixth item.
  EXPECT_EQ(male.results()->scores, female.results()->scores);
}

TEST(TizhiAnalyzeScoring, TransformationRoundsToTwoDecimalsLikePrintf) {
  // With all answers at 0, A has 32 points. Items 2 and 3 take away 4 and 3, so (25 - 8) / 32 =
  // 53.125; B gains the same 7 points.
  TizhiAnswers answers = uniformAnswers(0, 1);
  answers.setObject("4", "2");   // reversed for A: 1 point instead of 5; B counts 5 through id 9
  answers.setObject("3", "3");   // reversed for A: 2 points instead of 5; B counts 4 through id 15
  answers.setObject("1", "40");  // F: 1/24 → 4.1666…
  answers.setObject("1", "17");  // C: 1/28 → 3.5714…
  TizhiAnalyze analyzer(answers, 1);
  ASSERT_TRUE(analyzer.testScore());
  const TizhiScores& s = *analyzer.testScore();
  EXPECT_EQ(s.score("A"), 53.12f);  // 17/32 is exactly 53.125: printf rounds the tie to even
  // Also an exact tie, but here the even digit lies above, so it goes up. Rounding half up would
  // pass this line and fail on A's 53.12.
  EXPECT_EQ(s.score("B"), 21.88f);  // 7/32 = 21.875
  EXPECT_EQ(s.score("C"), 3.57f);
  EXPECT_EQ(s.score("F"), 4.17f);
  EXPECT_EQ(s.scoreString(), "A:53.12,B:21.88,C:3.57,D:0,E:0,F:4.17,G:0,H:0,I:0");
}

TEST(TizhiAnalyzeScoring, UnansweredMarkIsNotReversedIntoAnAnswer) {
  TizhiAnswers answers = uniformAnswers(0, 1);
  // Run through the reversal like a real index, -1 would earn 5 - (-1) = 6 points, more than any
  // answer can.
  answers.setObject("-1", "2");  // a reversed item, not answered: counts nowhere, also not in B
  TizhiAnalyze analyzer(answers, 1);
  ASSERT_TRUE(analyzer.testScore());
  EXPECT_EQ(analyzer.testScore()->score("A"), 59.38f);  // 27 points: 19/32
  // The unanswered copy adds no point, so (7 - 8) / 32 = -3.125. Scores can therefore fall below
  // zero.
  EXPECT_EQ(analyzer.testScore()->score("B"), -3.12f);  // 7 points for 8 items
}

TEST(TizhiAnalyzeScoring, AnswerIndexThatCannotBeScoredGivesNoResult) {
  // The mark -1 is not in this list because it is accepted as unanswered. One bad answer withholds
  // all the scores, not just those of the type it belongs to.
  for (const char* bad : {"5", "-2", "abc", "", "2.5"}) {
    SCOPED_TRACE(bad);
    TizhiAnswers answers = uniformAnswers(1, 1);
    answers.setObject(bad, "30");
    TizhiAnalyze analyzer(answers, 1);
    EXPECT_FALSE(analyzer.testScore());
    EXPECT_FALSE(analyzer.results());
  }
}

TEST(TizhiAnalyzeScoring, IdsOutsideTheQuestionsCountNowhere) {
  TizhiAnswers answers = uniformAnswers(0, 1);
  // Index 4 differs from the 0 given everywhere else, so counting one of these as an item would
  // move a score.
  answers.setObject("4", "68");
  answers.setObject("4", "0");
  answers.setObject("4", "x");
  TizhiAnalyze analyzer(answers, 1);
  ASSERT_TRUE(analyzer.results());
  EXPECT_EQ(analyzer.results()->scores, TizhiAnalyze(uniformAnswers(0, 1), 1).results()->scores);
}

// ---- classification from scores ----

struct ClassifyCase {
  const char* name;
  std::map<std::string, float> scores;
  std::string tizhi;
  Codes jianyou;
  // Types from 30 up to just under 40, without A. A main type picked from the tendencies stays in
  // this list, whereas jianyou leaves the main type out.
  Codes qingxiang;
  int advice;
};

TEST(TizhiAnalyzeClassify, ScorePatterns) {
  // Biased types other than A, from 40 up, decide first: those within 5 of the highest form a
  // combination, and the lookup names its main type. That need not be the top score: D at 43.75
  // wins over B at 46.88. Without such a type, A wins from 60 up; below that the tendencies form
  // the combination, and if there are none the result is A.
  const ClassifyCase cases[] = {
      {"balanced with a tendency", {{"A", 75}, {"B", 31.25f}}, "A", {}, {"B"}, 1},
      {"one biased type beside a low A", {{"A", 37.5f}, {"D", 50}}, "D", {}, {}, 4},
      {"two candidates", {{"A", 25}, {"B", 46.88f}, {"D", 43.75f}}, "D", {"B"}, {}, 11},
      {"outside the window stays companion", {{"B", 50}, {"C", 44.64f}, {"E", 40.63f}}, "B", {"C", "E"}, {}, 2},
      {"I left out from three codes", {{"B", 50}, {"F", 47.92f}, {"I", 46.43f}}, "F", {"B", "I"}, {}, 13},
      {"I kept in a pair", {{"B", 50}, {"I", 46.43f}}, "B", {"I"}, {}, 16},
      {"A below 60: tendencies decide", {{"A", 53.13f}, {"B", 31.25f}, {"C", 32.14f}}, "B", {}, {"B", "C"}, 10},
      {"A and one biased type", {{"A", 62.5f}, {"E", 45}}, "E", {}, {}, 5},
      {"A exactly 60", {{"A", 60}, {"B", 35}}, "A", {}, {"B"}, 1},
      {"A just below 60", {{"A", 59.99f}, {"B", 35}}, "B", {}, {"B"}, 2},
      {"exactly 40 is biased", {{"A", 75}, {"B", 40}}, "B", {}, {}, 2},
      {"exactly 30 is a tendency", {{"A", 75}, {"I", 30}}, "A", {}, {"I"}, 1},
      {"29.99 is nothing", {{"A", 75}, {"I", 29.99f}}, "A", {}, {}, 1},
      {"window is inclusive", {{"B", 50}, {"D", 45}}, "D", {"B"}, {}, 11},
      {"just outside the window", {{"B", 50}, {"D", 44.99f}}, "B", {"D"}, {}, 2},
      {"window at exactly 5 in binary floats", {{"B", 64.12f}, {"D", 59.12f}}, "D", {"B"}, {}, 11},
      {"ties at the top", {{"B", 50}, {"D", 50}}, "D", {"B"}, {}, 11},
      {"nine at 50", {{"A", 50}, {"B", 50}, {"C", 50}, {"D", 50}, {"E", 50}, {"F", 50}, {"G", 50}, {"H", 50}, {"I", 50}},
       "G", {"B", "C", "D", "E", "F", "H", "I"}, {}, 43},
      // Nothing reaches 40: the tendencies without A decide.
      {"no biased type, tendencies", {{"A", 37.5f}, {"E", 35}, {"H", 32}}, "H", {}, {"E", "H"}, 21},
      {"no biased type, I left out", {{"B", 31}, {"C", 32}, {"I", 33}}, "B", {}, {"B", "C", "I"}, 10},
      {"no biased type, I alone", {{"A", 25}, {"I", 33}}, "I", {}, {"I"}, 9},
      // Nothing to look up at all: balanced.
      {"nothing above 30", {{"A", 25}, {"B", 20}}, "A", {}, {}, 1},
      {"A tendency only", {{"A", 35}}, "A", {}, {}, 1},
      {"A biased below 60, no tendency", {{"A", 50}, {"B", 20}}, "A", {}, {}, 1},
  };
  // In the row with 64.12 and 59.12 the floats lie on either side of 64, where the spacing between
  // float values doubles, so their difference need not be exactly 5. It must still count as inside
  // the window, while 44.99 against 50 must not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TizhiAnalyzeResult r = classify(c.scores, 2);
    EXPECT_EQ(r.tizhi, c.tizhi);
    EXPECT_EQ(r.youxian, c.tizhi);
    EXPECT_EQ(r.jianyou, c.jianyou);
    EXPECT_EQ(r.qingxiang, c.qingxiang);
    EXPECT_EQ(r.description, kAdvice.at(c.advice));
    EXPECT_EQ(r.gender, "2");
  }
}

TEST(TizhiAnalyzeClassify, BandsAndCandidates) {
  TizhiAnalyze analyzer;
  // A is sorted into the bands like the other codes, although the final companion and tendency
  // lists leave it out.
  analyzer.matchPianpoQingxiang(scoresOf({{"A", 40}, {"B", 39.99f}, {"C", 30}, {"H", 100}}));
  EXPECT_EQ(analyzer.pianpo(), (std::map<std::string, float>{{"A", 40}, {"H", 100}}));
  EXPECT_EQ(analyzer.qingxiang(), (std::map<std::string, float>{{"B", 39.99f}, {"C", 30}}));

  // The top score is 50, so the window ends at 45: 46 stays and 44.99 drops out. Codes come back
  // in alphabetical order, not by score.
  EXPECT_EQ(TizhiAnalyze::matchTheHighestScoreInSameOrder({{"H", 50}, {"B", 46}, {"E", 44.99f}, {"C", 50}}),
            (Codes{"B", "C", "H"}));
  EXPECT_TRUE(TizhiAnalyze::matchTheHighestScoreInSameOrder({}).empty());
}

TEST(TizhiAnalyzeClassify, LookupWithoutCodesFindsNothing) {
  TizhiAnalyze analyzer;
  analyzer.matchDescriptionByTizhiStr({});
  EXPECT_FALSE(analyzer.matchResult());
  analyzer.matchDescriptionByTizhiStr({"I", "F", "B"});
  ASSERT_TRUE(analyzer.matchResult());
  EXPECT_EQ(*analyzer.matchResult(), (TizhiMatch{"F", kAdvice.at(13)}));
}

TEST(TizhiAnalyzeClassify, NoScoresNoResult) {
  TizhiAnalyze analyzer;
  analyzer.setGender(1);
  // Must leave the results empty; classifying absent scores as low ones would report the balanced
  // type A.
  analyzer.analyze();
  EXPECT_FALSE(analyzer.results());
}

// ---- stored scores ----

TEST(TizhiAnalyzeStored, ScoreStringReadAsTextsClassifiesLikeTheNumbers) {
  TizhiAnalyze fromAnswers(uniformAnswers(0, 1), 1);
  ASSERT_TRUE(fromAnswers.results());
  std::string stored = fromAnswers.results()->scores.scoreString();
  EXPECT_EQ(stored, "A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0");

  auto again = TizhiAnalyze::analyzeScoreString(stored, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *fromAnswers.results());
  EXPECT_EQ(again->description, kAdvice.at(1));

  // Order of the pieces is not significant.
  auto shuffled = TizhiAnalyze::analyzeScoreString("I:0,H:0,G:0,F:0,E:0,D:0,C:0,B:0,A:75", 1);
  ASSERT_TRUE(shuffled);
  EXPECT_EQ(*shuffled, *again);
}

TEST(TizhiAnalyzeStored, MalformedScoreStringGivesNoResult) {
  // Each of the nine codes is needed exactly once with a finite number. The string with A twice
  // has nine pieces but no B, so counting pieces is not enough, and 1e99 is a number beyond the
  // range of float.
  for (const char* bad : {"", "A:75", "A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0",
                          "A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0,I:0", "A:75,A:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0",
                          "X:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", "A:abc,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0",
                          "A:,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", "A75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0",
                          "A:75x,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", "A:nan,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0",
                          "A:1e99,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", "A:75;B:0;C:0;D:0;E:0;F:0;G:0;H:0;I:0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TizhiScores::fromScoreString(bad));
    EXPECT_FALSE(TizhiAnalyze::analyzeScoreString(bad, 1));
  }
  // Blanks around the parts are tolerated.
  EXPECT_TRUE(TizhiScores::fromScoreString("A: 75, B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0"));
}

TEST(TizhiAnalyzeStored, ScoreTextsAreShortestUpToSevenDigits) {
  // 28.57f is only the float nearest to 28.57 and would show a tail if printed with more digits.
  // Two-decimal scores up to 100 need at most five digits, so seven suffice.
  const std::pair<float, const char*> cases[] = {
      {75, "75"}, {0, "0"}, {62.5f, "62.5"}, {28.57f, "28.57"}, {3.13f, "3.13"}, {46.88f, "46.88"}, {100, "100"},
      {-25, "-25"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(TizhiScores::scoreText(value), text);
}

// Many generated answer sets: each stored score string re-classifies to the result shown.
TEST(TizhiAnalyzeStored, GeneratedAnswerSetsRoundTripThroughTheScoreString) {
  // The standard fixes the sequence of mt19937, and plain remainders avoid the library
  // distributions, whose output may differ between implementations. Each run therefore sees the
  // same sets, and the coverage checks at the end do not depend on chance.
  std::mt19937 random(20090409);
  std::set<std::string> mainTypes;
  std::set<std::size_t> companionCounts;
  for (int n = 0; n < 3000; ++n) {
    int gender = 1 + static_cast<int>(random() % 2);
    // Each question leans towards a level drawn per type, low half the time, so the main
    // types vary and single biased types occur.
    std::array<int, 9> level;
    for (int& l : level) l = random() % 2 ? 0 : static_cast<int>(random() % 5);
    TizhiAnswers answers;
    for (int id : askedIds(gender)) {
      // Finds the type's index from the upper end of each id range: 13 gives 1, which is B. A
      // shared item follows the type it is asked under.
      std::size_t type = id <= 8 ? 0 : id <= 16 ? 1 : id <= 23 ? 2 : id <= 31 ? 3 : id <= 39 ? 4
                       : id <= 46 ? 5 : id <= 53 ? 6 : id <= 60 ? 7 : 8;
      // Shifts the level by -1, 0 or 1 and holds it within 0 to 4, so level 0 yields 0 for two of
      // the three shifts.
      int k = std::clamp(level[type] + static_cast<int>(random() % 3) - 1, 0, 4);
      answers.setObject(std::to_string(k), std::to_string(id));
    }
    ASSERT_TRUE(TizhiAnalyze::isCompleteAnswerSet(answers));

    // 3 - gender passes the opposite gender, so the check on shown.gender holds only if the
    // answered item decides.
    TizhiAnalyze analyzer(answers, 3 - gender);
    ASSERT_TRUE(analyzer.results());
    const TizhiAnalyzeResult& shown = *analyzer.results();
    EXPECT_EQ(shown.gender, std::to_string(gender));
    EXPECT_EQ(shown.youxian, shown.tizhi);
    EXPECT_FALSE(shown.description.empty());

    auto stored = TizhiAnalyze::analyzeScoreString(shown.scores.scoreString(), gender);
    ASSERT_TRUE(stored) << shown.scores.scoreString();
    // Classification has to use the two-decimal scores, since the string keeps nothing finer;
    // unrounded values could fall into another band after reading back.
    EXPECT_EQ(*stored, shown) << shown.scores.scoreString();

    auto back = TizhiAnalyzeResult::fromJson(shown.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, shown);

    mainTypes.insert(shown.tizhi);
    companionCounts.insert(shown.jianyou.size());
  }
  // The generator reached every main type and a spread of companion counts.
  EXPECT_EQ(mainTypes.size(), 9u);
  EXPECT_GE(companionCounts.size(), 5u);
}

}  // namespace
}  // namespace tavemo
