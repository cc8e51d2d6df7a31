#pragma once
// The constitution analyzer: scores the 60 answers of the questionnaire, classifies the
// person into a main type with companion and tendency types, and carries the advice content.
// Pure logic: no storage, no network, no screen.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/InsertOrderedDictionary.h"

namespace tavemo {

using Json = nlohmann::ordered_json;

// Answer set: question id text ("1" … "67") → answer index text ("0" … "4").
using TizhiAnswers = InsertOrderedDictionary<std::string>;

// The nine transformed scores, one per constitution code, always in the order A … I.
class TizhiScores {
 public:
  static constexpr std::string_view kCodes = "ABCDEFGHI";

  // Position of a code in kCodes; nothing for anything but "A" … "I".
  static std::optional<std::size_t> codeIndex(std::string_view code);

  float score(std::size_t index) const { return values_[index]; }
  // 0 for an unknown code.
  float score(std::string_view code) const;
  void setScore(std::size_t index, float value) { values_[index] = value; }
  // False (and nothing changed) for an unknown code.
  bool setScore(std::string_view code, float value);

  // "A:75,B:0,C:62.5,…": each score in %0.7g form, in code order.
  std::string scoreString() const;
  // Reads a score string back: exactly nine "code:number" pieces, each code A … I once, in any
  // order. Nothing for anything malformed.
  static std::optional<TizhiScores> fromScoreString(std::string_view text);
  // A score text as stored ("75", "28.57"): a whole finite number, surrounding blanks allowed.
  static std::optional<float> parseScoreText(std::string_view text);
  // The %0.7g text of one score.
  static std::string scoreText(float value);

  bool operator==(const TizhiScores& other) const = default;

 private:
  std::array<float, 9> values_{};
};

// One entry of the combination table: the priority code and its advice text.
struct TizhiMatch {
  std::string priority;
  std::string description;
  bool operator==(const TizhiMatch& other) const = default;
};

struct TizhiCombination {
  std::string key;  // codes in ascending order, e.g. "BDH"
  TizhiMatch match;
};

// One advice section of the result screen: a title and its paragraphs.
struct TizhiSection {
  std::string title;
  std::vector<std::string> content;
};

// The result dictionary handed to the questionnaire's delegate and shown by the result screen.
struct TizhiAnalyzeResult {
  std::string tizhi;                   // main type code
  std::vector<std::string> jianyou;    // biased types besides A and the main type, code order
  std::vector<std::string> qingxiang;  // tendency types besides A, code order
  std::string youxian;                 // priority code of the combination entry (= tizhi)
  std::string description;             // advice text of the combination entry
  TizhiScores scores;
  std::string gender;                  // "1" or "2"
  std::optional<std::string> detail;   // the questionnaire's answer text, added after analysis

  // {"tizhi", "jianyou": [...], "qingxiang": [...], "youxian", "description",
  //  "scores": {"A": 75, …}, "gender", and "detail" when present}.
  Json toJson() const;
  // Reads toJson's form back; scores may be numbers or texts. Nothing for malformed input.
  static std::optional<TizhiAnalyzeResult> fromJson(const Json& value);

  bool operator==(const TizhiAnalyzeResult& other) const = default;
};

class TizhiAnalyze {
 public:
  // Empty answer set, no scores; set them with setTestScore / setGender, then analyze().
  TizhiAnalyze() = default;
  // Stores both, runs computeTestScore and analyze; the result is then in results().
  TizhiAnalyze(TizhiAnswers selectedList, int gender);

  // Re-classifies stored scores (the result screen's way in); nothing for a malformed string.
  static std::optional<TizhiAnalyzeResult> analyzeScoreString(std::string_view scoreString, int gender);

  void setTestScore(const TizhiScores& scores) { testScore_ = scores; }
  void setGender(int gender) { gender_ = gender; }

  // Fills testScore (and corrects gender from the answered gender question) from the answer
  // set. False, with the scores cleared, when an answer index is not an integer from -1 to 4.
  bool computeTestScore();
  // Fills pianpo, qingxiang, matchResult and results from testScore and gender; without scores
  // it leaves results empty.
  void analyze();

  // Banding: biased set (score ≥ 40) and tendency set (30 ≤ score < 40), A included.
  void matchPianpoQingxiang(const TizhiScores& scores);
  // Candidates: the codes within 5.0 points of the highest score, in ascending code order.
  static std::vector<std::string> matchTheHighestScoreInSameOrder(const std::map<std::string, float>& scored);
  // Looks the codes up in the combination table (three or more codes leave "I" out of the key).
  void matchDescriptionByTizhiStr(const std::vector<std::string>& codes);

  // Advice sections for a code "A" … "I" and a gender "1" / "2"; empty for anything else.
  static const std::vector<TizhiSection>& getTizhiConfigByTizhi(std::string_view tizhi, std::string_view gender);
  // Short name ("平和" … "特禀"); nothing for an unknown code.
  static std::optional<std::string> tizhiNameByTizhi(std::string_view tizhi);

  // The whole combination table, for inspection.
  static const std::vector<TizhiCombination>& combinationTable();
  // The combination-table key for a list of codes: sorted, "I" left out from three codes on.
  static std::string combinationKey(std::vector<std::string> codes);

  // "id:index" pieces joined with "," (the questionnaire's "detail"), in answer order.
  static std::string answerText(const TizhiAnswers& answers);
  // Reads an answer text back: ids 1 … 67, indexes 0 … 4, each id once. Nothing when malformed.
  static std::optional<TizhiAnswers> parseAnswerText(std::string_view text);
  // True when the set holds exactly the 60 questions one person is asked.
  static bool isCompleteAnswerSet(const TizhiAnswers& answers);

  const TizhiAnswers& selectedList() const { return selectedList_; }
  int gender() const { return gender_; }
  const std::optional<TizhiScores>& testScore() const { return testScore_; }
  const std::map<std::string, float>& pianpo() const { return pianpo_; }
  const std::map<std::string, float>& qingxiang() const { return qingxiang_; }
  const std::optional<TizhiMatch>& matchResult() const { return matchResult_; }
  const std::optional<TizhiAnalyzeResult>& results() const { return results_; }

 private:
  TizhiAnswers selectedList_;
  int gender_ = 0;
  std::optional<TizhiScores> testScore_;
  std::map<std::string, float> pianpo_;
  std::map<std::string, float> qingxiang_;
  std::optional<TizhiMatch> matchResult_;
  std::optional<TizhiAnalyzeResult> results_;
};

}  // namespace tavemo
