// The questionnaire's state: question list, open rows, answers, progress texts, submission.

#include "constitution/TizhiQuestionnaire.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/TextConventions.h"

namespace tavemo {
namespace {

// Answers the first `count` rows in display order, each with `index`.
void answerRows(TizhiQuestionnaire& q, int count, int index = 0) {
  // Begins at row 0 and expects a first answer each time, so it works once per questionnaire. A
  // failed ASSERT leaves only this helper; the calling test runs on.
  for (int row = 0; row < count; ++row)
    ASSERT_EQ(q.selectItem(q.question(row)->id, index), TizhiQuestionnaire::Answered::First) << row;
}

TEST(TizhiQuestionnaireTest, NewQuestionnaireOpensOnlyTheFirstQuestion) {
  TizhiQuestionnaire q;
  ASSERT_EQ(q.questions().size(), 60u);
  EXPECT_EQ(q.question(0)->text, "你喜欢安静懒得说话吗？");
  // Rows follow display order, not id order, so tests take ids from question(row) instead of
  // computing them.
  EXPECT_EQ(q.question(0)->id, "14");
  // The gender question is a placeholder until the presenter sets the gender.
  EXPECT_EQ(q.question(59)->id, "");
  EXPECT_EQ(q.question(59)->text, "");
  EXPECT_EQ(q.question(60), nullptr);
  EXPECT_EQ(q.question(-1), nullptr);

  EXPECT_EQ(q.now(), 0);
  // Gender already reads 1 here, yet the last row is still a placeholder: only setGender() fills
  // it in.
  EXPECT_EQ(q.gender(), 1);
  EXPECT_TRUE(q.isRowOpen(0));
  EXPECT_TRUE(q.isCurrentRow(0));
  int open = 0;
  for (int row = 0; row < 60; ++row) open += q.isRowOpen(row);
  EXPECT_EQ(open, 1);
  EXPECT_EQ(q.messageText(), "平均测试用时5分钟");
  EXPECT_EQ(q.progressText(), "");
  EXPECT_TRUE(q.selectedList().empty());
}

TEST(TizhiQuestionnaireTest, GenderChoosesTheLastQuestionAndTheListIsWhatTheAnalyzerExpects) {
  struct Case {
    int gender;
    const char* id;
    const char* text;
  };
  for (const Case& c : {Case{1, "46", "你的阴囊部位潮湿吗？"}, Case{2, "45", "你带下色黄（白带颜色发黄）吗？"},
                        Case{0, "45", "你带下色黄（白带颜色发黄）吗？"}}) {
    TizhiQuestionnaire q;
    q.setGender(c.gender);
    EXPECT_EQ(q.question(59)->id, c.id) << c.gender;
    EXPECT_EQ(q.question(59)->text, c.text) << c.gender;

    std::set<std::string> ids;
    TizhiAnswers answers;
    for (const TizhiQuestion& question : q.questions()) {
      ids.insert(question.id);
      answers.setObject("0", question.id);
    }
    // A set drops duplicates, so 60 entries from 60 rows prove that no id repeats. A repeated id
    // would overwrite an answer and leave the set incomplete.
    EXPECT_EQ(ids.size(), 60u) << "ids are unique";
    EXPECT_TRUE(TizhiAnalyze::isCompleteAnswerSet(answers)) << c.gender;
  }
}

TEST(TizhiQuestionnaireTest, SignQuestionsUseTheIntensityScale) {
  using Labels = std::array<std::string, 5>;
  EXPECT_EQ(TizhiQuestionnaire::answerLabels("27"), (Labels{"根本不", "有一点", "有些", "相当", "非常"}));
  EXPECT_EQ(TizhiQuestionnaire::answerLabels("14"), (Labels{"没有", "很少", "有时", "经常", "总是"}));

  TizhiQuestionnaire q;
  q.setGender(2);
  std::set<std::string> intensity;
  // Collecting from the whole list also shows that no other question uses this scale. With gender
  // 2 that covers item 45 but not 46.
  for (const TizhiQuestion& question : q.questions())
    if (TizhiQuestionnaire::scaleOf(question.id) == TizhiAnswerScale::Intensity) intensity.insert(question.id);
  EXPECT_EQ(intensity, (std::set<std::string>{"27", "34", "36", "48", "50", "53"}));
}

TEST(TizhiQuestionnaireTest, ProgressTextsChangeAtTheFortiethAndFortyFifthFirstAnswer) {
  struct Step {
    int answered;
    const char* progress;
    const char* message;
  };
  // The pairs 39 and 40, and 44 and 45, stand on both sides of each change. 40 of 60 is the two
  // thirds named in the message, which disappears at 45 while the counter stays.
  const Step steps[] = {
      {1, "", "平均测试用时5分钟"},   {39, "", "平均测试用时5分钟"}, {40, "40/60", "已完成2／3"},
      {44, "44/60", "已完成2／3"},     {45, "45/60", ""},              {60, "60/60", ""},
  };
  TizhiQuestionnaire q;
  q.setGender(1);
  int answered = 0;
  for (const Step& step : steps) {
    // The counter carries over between steps, so each step answers only the rows still missing,
    // and each row once.
    for (; answered < step.answered; ++answered) q.selectItem(q.question(answered)->id, 1);
    EXPECT_EQ(q.now(), step.answered);
    EXPECT_EQ(q.progressText(), step.progress) << step.answered;
    EXPECT_EQ(q.messageText(), step.message) << step.answered;
  }
}

TEST(TizhiQuestionnaireTest, EachFirstAnswerOpensTheNextRow) {
  TizhiQuestionnaire q;
  q.setGender(1);
  answerRows(q, 3);
  // now() is both the number of first answers and the zero-based index of the current row: after
  // rows 0 to 2 it is 3, and row 3 is the one opened.
  EXPECT_EQ(q.now(), 3);
  EXPECT_TRUE(q.isRowOpen(3));
  EXPECT_TRUE(q.isCurrentRow(3));
  EXPECT_FALSE(q.isCurrentRow(2));
  EXPECT_FALSE(q.isRowOpen(4));
}

TEST(TizhiQuestionnaireTest, ChangingAnAnswerReplacesItWithoutAdvancing) {
  TizhiQuestionnaire q;
  q.setGender(1);
  answerRows(q, 40);
  const std::string first = q.question(0)->id;

  EXPECT_EQ(q.selectItem(first, 3), TizhiQuestionnaire::Answered::Changed);
  // Only first answers count. If a change advanced the counter, it would read 41 here with only 40
  // questions answered.
  EXPECT_EQ(q.now(), 40);
  EXPECT_EQ(q.selectedList().count(), 40u);
  EXPECT_EQ(q.answerIndex(first), 3);
  EXPECT_EQ(q.progressText(), "40/60");
  EXPECT_EQ(q.messageText(), "已完成2／3");
  // The answer keeps its place in the answer set.
  EXPECT_EQ(q.selectedList().keyAtIndex(0), first);
}

TEST(TizhiQuestionnaireTest, AnswersOutsideTheListAreRejected) {
  TizhiQuestionnaire q;
  EXPECT_EQ(q.selectItem("", 0), TizhiQuestionnaire::Answered::Rejected) << "the placeholder";
  q.setGender(1);
  struct Case {
    const char* id;
    int index;
  };
  // With gender 1 the list holds neither 45 nor the shared copy 9, and 68 is past the last id.
  // Indexes run from 0 to 4, so the analyzer's unanswered mark -1 cannot enter through here.
  for (const Case& c : {Case{"9", 0}, Case{"45", 0}, Case{"68", 0}, Case{"14", 5}, Case{"14", -1}})
    EXPECT_EQ(q.selectItem(c.id, c.index), TizhiQuestionnaire::Answered::Rejected) << c.id << " " << c.index;
  EXPECT_EQ(q.now(), 0);
  EXPECT_TRUE(q.selectedList().empty());
  // Two of the rejected calls named this question, and neither may leave an answer behind.
  EXPECT_EQ(q.answerIndex("14"), std::nullopt);
}

TEST(TizhiQuestionnaireTest, OnlyAFullAnswerSetIsSubmitted) {
  TizhiQuestionnaire q;
  q.setGender(1);
  answerRows(q, 59);
  EXPECT_FALSE(q.isComplete());
  // One missing answer is enough to refuse, and the refusal must keep the 59 given answers so that
  // the user can go on.
  EXPECT_EQ(q.submitResult(), std::nullopt);
  EXPECT_EQ(q.selectedList().count(), 59u);

  ASSERT_EQ(q.selectItem(q.question(59)->id, 0), TizhiQuestionnaire::Answered::First);
  ASSERT_TRUE(q.isComplete());
  std::optional<TizhiAnalyzeResult> result = q.submitResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->tizhi, "A");
  EXPECT_EQ(result->gender, "1");
  ASSERT_TRUE(result->detail);

  // detail lists the answers as id:index pieces joined by commas, for example 14:0.
  std::vector<std::string> pieces = split(*result->detail, ",");
  EXPECT_EQ(pieces.size(), 60u);
  std::set<std::string> ids;
  for (const std::string& piece : pieces) {
    std::vector<std::string> parts = split(piece, ":");
    ASSERT_EQ(parts.size(), 2u) << piece;
    EXPECT_EQ(parts[1], "0") << piece;
    ids.insert(parts[0]);
  }
  EXPECT_EQ(ids.size(), 60u);
  // Six of these are the shared copies, which scoring fills from the item actually asked; 45 is
  // the gender item not shown for gender 1.
  for (const char* never : {"9", "15", "20", "21", "52", "54", "45"}) EXPECT_EQ(ids.count(never), 0u) << never;
  EXPECT_EQ(ids.count("46"), 1u);
}

TEST(TizhiQuestionnaireTest, SubmittedGenderFollowsTheAnsweredGenderQuestion) {
  TizhiQuestionnaire q;
  q.setGender(2);
  // Everything at the strongest answer: all biased types at 100, main type G.
  answerRows(q, 60, 4);
  std::optional<TizhiAnalyzeResult> result = q.submitResult();
  ASSERT_TRUE(result);
  // The gender set on the questionnaire chose item 45 for the last row, and answering it makes the
  // analyzer report 2.
  EXPECT_EQ(result->gender, "2");
  EXPECT_EQ(result->tizhi, "G");
  EXPECT_NE(result->detail->find("45:4"), std::string::npos);
}

}  // namespace
}  // namespace tavemo
