#pragma once
// The questionnaire apart from its screen: the 60 questions in display order with their
// answer scales, the answers given so far, which rows are open, and the progress texts.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constitution/TizhiAnalyze.h"

namespace tavemo {

enum class TizhiAnswerScale { Frequency, Intensity };

struct TizhiQuestion {
  std::string text;
  std::string id;  // decimal text; both empty for the gender question before setGender
};

class TizhiQuestionnaire {
 public:
  static constexpr int kQuestionCount = 60;
  static constexpr int kAnswerCount = 5;

  // Outcome of one answer: a first answer moves the progress on (and the table scrolls).
  enum class Answered { Rejected, First, Changed };

  // 59 questions and an empty gender placeholder; no answers, now 0, gender 1.
  TizhiQuestionnaire();

  // Entry 60 becomes question 46 for gender 1, question 45 for any other gender.
  void setGender(int gender);
  int gender() const { return gender_; }

  const std::vector<TizhiQuestion>& questions() const { return questions_; }
  // Nothing for a row outside the list.
  const TizhiQuestion* question(int row) const;

  // The five answer labels, left to right, of the question's scale.
  static TizhiAnswerScale scaleOf(std::string_view questionId);
  static const std::array<std::string, kAnswerCount>& scaleLabels(TizhiAnswerScale scale);
  static const std::array<std::string, kAnswerCount>& answerLabels(std::string_view questionId) {
    return scaleLabels(scaleOf(questionId));
  }

  // Rows up to and including `now` are open; the row at `now` is the current question.
  int now() const { return now_; }
  bool isRowOpen(int row) const { return row >= 0 && row <= now_; }
  bool isCurrentRow(int row) const { return row == now_; }

  const TizhiAnswers& selectedList() const { return selectedList_; }
  // Nothing while the question is unanswered.
  std::optional<int> answerIndex(const std::string& questionId) const;

  // Stores (or replaces) the answer of a listed question. Rejected, with nothing changed,
  // for an id that is not in the list or an index outside 0 … 4.
  Answered selectItem(const std::string& questionId, int index);

  // The header's message ("平均测试用时5分钟", "已完成2／3", then empty) and progress ("40/60").
  const std::string& messageText() const { return messageText_; }
  const std::string& progressText() const { return progressText_; }

  bool isComplete() const { return selectedList_.count() == static_cast<std::size_t>(kQuestionCount); }
  // The analyzer's result for the answers with "detail" (the answer text) added; nothing
  // while incomplete or when the answers cannot be scored.
  std::optional<TizhiAnalyzeResult> submitResult() const;

 private:
  bool isListed(const std::string& questionId) const;

  std::vector<TizhiQuestion> questions_;
  TizhiAnswers selectedList_;
  int now_ = 0;
  int gender_ = 1;
  std::string messageText_;
  std::string progressText_;
};

}  // namespace tavemo
