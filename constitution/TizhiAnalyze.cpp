/*
 * Turns questionnaire answers into nine scores and the scores into a main type with its
 * description, further biased types and tendencies. The constructor starts from answers and
 * analyzeScoreString from a stored score text; both set testScore_ and then run analyze, which
 * fills results_. results_ stays empty when there are no scores or no combination matches, so
 * callers must check it. The rest reads and writes the text and JSON forms of scores, results and
 * answers.
 */
#include "constitution/TizhiAnalyze.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "constitution/TizhiContent.h"
#include "platform/foundation/Environment.h"

namespace tavemo {

namespace {

// One type's code, name and inclusive range of question ids, with the divisor for its score.
struct TypeInfo {
  const char* code;
  const char* name;
  int firstId;
  int lastId;
  int itemCount;  // items one person answers; F's range holds both gender variants of one item
};

// The order must follow TizhiScores::kCodes, because computeTestScore uses the position here as
// the score index.
constexpr TypeInfo kTypes[] = {
    {"A", "平和", 1, 8, 8},   {"B", "气虚", 9, 16, 8},  {"C", "阳虚", 17, 23, 7},
    {"D", "阴虚", 24, 31, 8}, {"E", "痰湿", 32, 39, 8}, {"F", "湿热", 40, 46, 6},
    {"G", "血瘀", 47, 53, 7}, {"H", "气郁", 54, 60, 7}, {"I", "特禀", 61, 67, 7},
};

constexpr int kLastQuestionId = 67;

// Asked once, counted for two types: asked id → second id.
constexpr std::pair<int, int> kSharedItems[] = {{2, 9}, {3, 15}, {4, 54}, {5, 20}, {8, 52}, {13, 21}};
// A's items worded against balance.
constexpr int kReversedItems[] = {2, 3, 4, 5, 7, 8};
// A complete answer set holds exactly one of these two ids, and computeTestScore reads the gender
// from whichever is missing.
constexpr int kFemaleItem = 45;
constexpr int kMaleItem = 46;

// The bounds are inclusive: 40 is biased, 30 up to just under 40 is a tendency, and A as the only
// biased type needs 60 to settle the result by itself.
constexpr float kBiased = 40.0f;
constexpr float kTendency = 30.0f;
constexpr float kClearlyBalanced = 60.0f;
constexpr double kWindow = 5.0;
// Scores carry two decimals but live in binary floats: 64.38 - 59.38 is not exactly 5 there.
constexpr double kWindowSlack = 1e-4;

std::optional<int> questionId(std::string_view key) {
  auto id = parseInteger(key);
  if (!id || *id < 1 || *id > kLastQuestionId) return std::nullopt;
  return static_cast<int>(*id);
}

// -1 marks an unanswered question; anything outside -1 … 4 cannot be scored.
std::optional<int> answerIndex(std::string_view value) {
  auto k = parseInteger(trim(value));
  if (!k || *k < -1 || *k > 4) return std::nullopt;
  return static_cast<int>(*k);
}

// Maps a raw sum to a percentage: with every item answered, raw runs from itemCount to 5 *
// itemCount, giving 0 to 100. Seven items with raw 15 give 8 / 28 * 100 = 28.571…, returned as
// 28.57. Rounding here means the thresholds see the same value that the score text stores, so
// analysing that text again gives the same classification.
float transformedScore(int raw, int itemCount) {
  float value = static_cast<float>(raw - itemCount) / static_cast<float>(itemCount * 4) * 100.0f;
  // Two decimals as printf's "%0.2f" writes them, read back as the stored value.
  char text[32];
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  float rounded = value;
  std::from_chars(text, written.ptr, rounded);
  return rounded;
}

std::vector<std::string> codesWithout(const std::map<std::string, float>& set, std::string_view left) {
  std::vector<std::string> codes;
  for (const auto& [code, score] : set)
    if (code != left) codes.push_back(code);
  return codes;
}

// Points into the environment's shipped content, so it lives beside it.
struct CombinationIndex {
  std::unordered_map<std::string, const TizhiMatch*> byKey;
};

// Looks a key up in an index built once per environment; null when the table has no such key. The
// index stores pointers to the table's entries, so those entries must stay where they are. If a
// key occurs twice, emplace keeps the first.
const TizhiMatch* findCombination(const std::string& key) {
  auto index = platform::Environment::current().object<CombinationIndex>([] {
    auto made = std::make_shared<CombinationIndex>();
    for (const TizhiCombination& entry : TizhiAnalyze::combinationTable()) made->byKey.emplace(entry.key, &entry.match);
    return made;
  });
  auto it = index->byKey.find(key);
  return it == index->byKey.end() ? nullptr : it->second;
}

// Goes through the score text so that the JSON number is 28.57 and not the longer digits of the
// float widened to double. Whole values become integers (50, not 50.0); the 1e15 bound keeps the
// cast within 64 bits.
Json scoreJson(float score) {
  std::string text = TizhiScores::scoreText(score);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value == std::floor(value) && std::fabs(value) < 1e15) return Json(static_cast<std::int64_t>(value));
  return Json(value);
}

// All or nothing: one element that is not a known code rejects the array, while an empty array is
// a valid empty list.
std::optional<std::vector<std::string>> codeArray(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> codes;
  for (const Json& code : *it) {
    if (!code.is_string() || !TizhiScores::codeIndex(code.get<std::string>())) return std::nullopt;
    codes.push_back(code.get<std::string>());
  }
  return codes;
}

std::optional<std::string> stringField(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// ---- TizhiScores ----

std::optional<std::size_t> TizhiScores::codeIndex(std::string_view code) {
  if (code.size() != 1) return std::nullopt;
  std::size_t pos = kCodes.find(code[0]);
  if (pos == std::string_view::npos) return std::nullopt;
  return pos;
}

// An unknown code reads as 0, which cannot be told apart from a real score of 0; use codeIndex
// where that matters.
float TizhiScores::score(std::string_view code) const {
  auto index = codeIndex(code);
  return index ? values_[*index] : 0.0f;
}

bool TizhiScores::setScore(std::string_view code, float value) {
  auto index = codeIndex(code);
  if (!index) return false;
  values_[*index] = value;
  return true;
}

std::string TizhiScores::scoreText(float value) {
  char text[32];
  // Seven significant digits without trailing zeros: 50 gives "50" and 37.5 gives "37.5". That is
  // enough to write a two-decimal score up to 100 without loss.
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
  return std::string(text, written.ptr);
}

std::string TizhiScores::scoreString() const {
  std::string text;
  // Written in kCodes order, as "A:50,B:12.5,…"; fromScoreString accepts the pieces in any order.
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    if (i > 0) text += ',';
    text += kCodes[i];
    text += ':';
    text += scoreText(values_[i]);
  }
  return text;
}

std::optional<float> TizhiScores::parseScoreText(std::string_view text) {
  std::string number = trim(text);
  if (number.empty()) return std::nullopt;
  float value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text must be consumed, so "40x" fails. from_chars also reads "inf" and "nan", hence
  // the finiteness check.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<TizhiScores> TizhiScores::fromScoreString(std::string_view text) {
  std::vector<std::string> pieces = split(text, ",");
  if (pieces.size() != kCodes.size()) return std::nullopt;
  TizhiScores scores;
  // With exactly nine pieces and no code twice, every code must be present, so no score is left at
  // its default.
  std::array<bool, 9> seen{};
  for (const std::string& piece : pieces) {
    std::size_t colon = piece.find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto index = codeIndex(trim(std::string_view(piece).substr(0, colon)));
    auto value = parseScoreText(std::string_view(piece).substr(colon + 1));
    if (!index || !value || seen[*index]) return std::nullopt;
    seen[*index] = true;
    scores.values_[*index] = *value;
  }
  return scores;
}

// ---- TizhiAnalyzeResult ----

Json TizhiAnalyzeResult::toJson() const {
  Json scoreObject = Json::object();
  for (std::size_t i = 0; i < TizhiScores::kCodes.size(); ++i)
    scoreObject[std::string(1, TizhiScores::kCodes[i])] = scoreJson(scores.score(i));
  Json value = {
      {"tizhi", tizhi},
      {"jianyou", jianyou},
      {"qingxiang", qingxiang},
      {"youxian", youxian},
      {"description", description},
      {"scores", scoreObject},
      {"gender", gender},
  };
  // The key is left out when there is no detail; fromJson accepts its absence but rejects a detail
  // that is not a string.
  if (detail) value["detail"] = *detail;
  return value;
}

std::optional<TizhiAnalyzeResult> TizhiAnalyzeResult::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  TizhiAnalyzeResult result;
  auto tizhi = stringField(value, "tizhi");
  auto youxian = stringField(value, "youxian");
  auto description = stringField(value, "description");
  auto jianyou = codeArray(value, "jianyou");
  auto qingxiang = codeArray(value, "qingxiang");
  if (!tizhi || !TizhiScores::codeIndex(*tizhi) || !youxian || !description || !jianyou || !qingxiang)
    return std::nullopt;
  result.tizhi = *tizhi;
  result.youxian = *youxian;
  result.description = *description;
  result.jianyou = std::move(*jianyou);
  result.qingxiang = std::move(*qingxiang);

  auto scores = value.find("scores");
  if (scores == value.end() || !scores->is_object()) return std::nullopt;
  // Each of the nine scores is required, either as a JSON number, as toJson writes it, or as text
  // that parseScoreText accepts.
  for (std::size_t i = 0; i < TizhiScores::kCodes.size(); ++i) {
    auto entry = scores->find(std::string(1, TizhiScores::kCodes[i]));
    if (entry == scores->end()) return std::nullopt;
    std::optional<float> score;
    if (entry->is_number() && std::isfinite(entry->get<float>())) score = entry->get<float>();
    else if (entry->is_string()) score = TizhiScores::parseScoreText(entry->get<std::string>());
    if (!score) return std::nullopt;
    result.scores.setScore(i, *score);
  }

  auto gender = value.find("gender");
  // toJson writes the gender as text; an integer is accepted here too.
  if (gender == value.end() || !(gender->is_string() || gender->is_number_integer())) return std::nullopt;
  result.gender = jsonString(*gender);

  if (auto detail = value.find("detail"); detail != value.end()) {
    if (!detail->is_string()) return std::nullopt;
    result.detail = detail->get<std::string>();
  }
  return result;
}

// ---- TizhiAnalyze ----

TizhiAnalyze::TizhiAnalyze(TizhiAnswers selectedList, int gender)
    : selectedList_(std::move(selectedList)), gender_(gender) {
  // The scores must come first: analyze works from testScore_ and gender_, and computeTestScore
  // may replace the gender passed in. If an answer is invalid, testScore_ stays empty and so do
  // the results.
  computeTestScore();
  analyze();
}

std::optional<TizhiAnalyzeResult> TizhiAnalyze::analyzeScoreString(std::string_view scoreString, int gender) {
  auto scores = TizhiScores::fromScoreString(scoreString);
  if (!scores) return std::nullopt;
  // Starts without answers, so computeTestScore is not run and the given gender is kept.
  TizhiAnalyze analyzer;
  analyzer.setTestScore(*scores);
  analyzer.setGender(gender);
  analyzer.analyze();
  return analyzer.results();
}

bool TizhiAnalyze::computeTestScore() {
  // Emptied first, so an invalid answer below leaves no scores from an earlier run.
  testScore_.reset();
  // Answer index per question id, worked on apart from the given set; -1 = not counted.
  std::array<int, kLastQuestionId + 1> index;
  // The array has one slot more than the last id so that ids index it directly; slot 0 is unused.
  index.fill(-1);
  for (const auto& [key, value] : selectedList_) {
    auto k = answerIndex(value);
    // A value that cannot be scored fails the whole computation, even under an unknown id; an
    // unknown id with a valid value is merely skipped.
    if (!k) return false;
    if (auto id = questionId(key)) index[*id] = *k;
  }

  // Copies first: the second type counts the answer as given, unreversed.
  for (auto [asked, second] : kSharedItems)
    if (selectedList_.contains(std::to_string(asked))) index[second] = index[asked];
  // Item 2 answered 3 leaves 3 on item 9 (4 points for B) and becomes 4 - 3 = 1 here (2 points for
  // A). Unanswered items are passed over, since 4 - (-1) would count as an answer of 5.
  for (int id : kReversedItems)
    if (index[id] >= 0) index[id] = 4 - index[id];

  // An absent item 45 means gender 1 and an absent 46 means 2. With both present the current
  // gender stays; with both absent the second line wins and gives 2.
  if (!selectedList_.contains(std::to_string(kFemaleItem))) gender_ = 1;
  if (!selectedList_.contains(std::to_string(kMaleItem))) gender_ = 2;

  TizhiScores scores;
  for (std::size_t t = 0; t < std::size(kTypes); ++t) {
    // Answers 0 to 4 count as 1 to 5 points and an unanswered item as none, so gaps lower a score
    // and can take it below zero: eight unanswered items give (0 - 8) / 32 * 100 = -25.
    int raw = 0;
    for (int id = kTypes[t].firstId; id <= kTypes[t].lastId; ++id)
      if (index[id] >= 0) raw += index[id] + 1;
    scores.setScore(t, transformedScore(raw, kTypes[t].itemCount));
  }
  testScore_ = scores;
  return true;
}

// Sorts the scores into two separate maps: 40 and above goes to pianpo_, 30 up to 40 to
// qingxiang_, and lower scores to neither. A is included here; analyze takes it out where it must
// not count.
void TizhiAnalyze::matchPianpoQingxiang(const TizhiScores& scores) {
  pianpo_.clear();
  qingxiang_.clear();
  for (std::size_t i = 0; i < TizhiScores::kCodes.size(); ++i) {
    float s = scores.score(i);
    std::string code(1, TizhiScores::kCodes[i]);
    if (s >= kBiased) pianpo_[code] = s;
    else if (s >= kTendency) qingxiang_[code] = s;
  }
}

// Returns the codes at most 5 points below the highest score, in code order and not by score. With
// B 52.5, D 48 and G 47 the gaps are 0, 4.5 and 5.5, so B and D remain. The slack lets 59.38 stay
// beside 64.38, while 59.37 still drops out.
std::vector<std::string> TizhiAnalyze::matchTheHighestScoreInSameOrder(const std::map<std::string, float>& scored) {
  std::vector<std::string> candidates;
  if (scored.empty()) return candidates;
  float highest = scored.begin()->second;
  for (const auto& [code, score] : scored) highest = std::max(highest, score);
  for (const auto& [code, score] : scored)
    if (static_cast<double>(highest) - static_cast<double>(score) <= kWindow + kWindowSlack)
      candidates.push_back(code);
  return candidates;  // std::map keeps the codes ascending
}

const std::vector<TizhiSection>& TizhiAnalyze::getTizhiConfigByTizhi(std::string_view tizhi, std::string_view gender) {
  return TizhiContent::shipped().sections(tizhi, gender);
}

const std::vector<TizhiCombination>& TizhiAnalyze::combinationTable() { return TizhiContent::shipped().combinations(); }

std::string TizhiAnalyze::combinationKey(std::vector<std::string> codes) {
  std::sort(codes.begin(), codes.end());
  if (codes.size() >= 3) std::erase(codes, "I");
  std::string key;
  for (const std::string& code : codes) key += code;
  return key;
}

void TizhiAnalyze::matchDescriptionByTizhiStr(const std::vector<std::string>& codes) {
  const TizhiMatch* match = findCombination(combinationKey(codes));
  // Clears the match when the key is unknown, so analyze can tell that there is no result.
  matchResult_ = match ? std::optional<TizhiMatch>(*match) : std::nullopt;
}

void TizhiAnalyze::analyze() {
  // Everything derived is cleared before the early returns, so running this again after new scores
  // cannot leave an old result behind.
  pianpo_.clear();
  qingxiang_.clear();
  matchResult_.reset();
  results_.reset();
  if (!testScore_) return;

  matchPianpoQingxiang(*testScore_);
  // A is left out of both lists, so it is reported neither in jianyou nor in qingxiang.
  std::vector<std::string> biased = codesWithout(pianpo_, "A");
  std::vector<std::string> tendencies = codesWithout(qingxiang_, "A");

  // The main type is always the priority code of the entry looked up.
  std::vector<std::string> lookup;
  if (pianpo_.size() == 1 && pianpo_.count("A")) {
    // Only A is biased. At 65 it decides alone, even if D is at 33; at 55 the same D becomes the
    // lookup, and A returns through the fallback below only if nothing tends.
    if (pianpo_.at("A") >= kClearlyBalanced) lookup = {"A"};
    else lookup = tendencies;
  } else if (pianpo_.size() == 1) {
    lookup = biased;
  } else if (pianpo_.size() >= 2) {
    // A is removed before the highest score is sought, so A 70 with B 45 looks up "B". At least
    // one code remains, because two or more were biased.
    std::map<std::string, float> withoutA = pianpo_;
    withoutA.erase("A");
    lookup = matchTheHighestScoreInSameOrder(withoutA);
  } else {
    lookup = tendencies;  // nothing reaches 40: the tendencies decide
  }
  // Nothing biased and nothing tending: balanced.
  if (lookup.empty()) lookup = {"A"};

  matchDescriptionByTizhiStr(lookup);
  // No entry for this combination: results_ stays empty although the scores are valid.
  if (!matchResult_) return;

  TizhiAnalyzeResult result;
  result.tizhi = matchResult_->priority;
  result.youxian = matchResult_->priority;
  result.description = matchResult_->description;
  result.qingxiang = tendencies;
  // Takes in biased types that fell outside the 5-point window as well: B 55 with C 42 looks up
  // only "B", and C is still listed here. qingxiang is not filtered this way and can contain the
  // main type.
  for (const std::string& code : biased)
    if (code != result.tizhi) result.jianyou.push_back(code);
  result.scores = *testScore_;
  result.gender = std::to_string(gender_);
  results_ = std::move(result);
}

// Gives the bare name from kTypes, such as "平和" without "质"; any other code, including "N", gives
// nothing.
std::optional<std::string> TizhiAnalyze::tizhiNameByTizhi(std::string_view tizhi) {
  for (const TypeInfo& type : kTypes)
    if (tizhi == type.code) return std::string(type.name);
  return std::nullopt;
}

// ---- answer texts ----

std::string TizhiAnalyze::answerText(const TizhiAnswers& answers) {
  // Writes "id:index" pairs in the set's own order without checking them; a -1 mark is written
  // too, but parseAnswerText refuses it.
  std::string text;
  for (const auto& [id, index] : answers) {
    if (!text.empty()) text += ',';
    text += id;
    text += ':';
    text += index;
  }
  return text;
}

std::optional<TizhiAnswers> TizhiAnalyze::parseAnswerText(std::string_view text) {
  if (trim(text).empty()) return std::nullopt;
  TizhiAnswers answers;
  for (const std::string& piece : split(text, ",")) {
    std::size_t colon = piece.find(':');
    if (colon == std::string::npos) return std::nullopt;
    auto id = questionId(trim(std::string_view(piece).substr(0, colon)));
    auto k = answerIndex(std::string_view(piece).substr(colon + 1));
    if (!id || !k || *k < 0) return std::nullopt;
    // The key is rebuilt from the number so that it matches the lookups elsewhere and "7:1,07:2"
    // is caught as a duplicate.
    std::string key = std::to_string(*id);
    if (answers.contains(key)) return std::nullopt;
    answers.setObject(std::to_string(*k), key);
  }
  return answers;
}

bool TizhiAnalyze::isCompleteAnswerSet(const TizhiAnswers& answers) {
  // These are the second ids of kSharedItems, filled by copying in computeTestScore; the two lists
  // must be changed together.
  constexpr int kNeverAsked[] = {9, 15, 20, 21, 52, 54};
  // 67 ids less the 6 copied ones and one of the gender pair leaves 60. Together with the checks
  // below, this exact count also rules out extra keys.
  if (answers.count() != 60) return false;
  for (int id = 1; id <= kLastQuestionId; ++id) {
    bool asked = std::find(std::begin(kNeverAsked), std::end(kNeverAsked), id) == std::end(kNeverAsked) &&
                 id != kFemaleItem && id != kMaleItem;
    if (asked && !answers.contains(std::to_string(id))) return false;
  }
  // Equal answers mean that both gender items are present or both are missing; exactly one is
  // required.
  if (answers.contains(std::to_string(kFemaleItem)) == answers.contains(std::to_string(kMaleItem))) return false;
  for (const auto& [id, value] : answers) {
    auto k = answerIndex(value);
    // Stricter than computeTestScore: a question marked -1 makes the set incomplete here.
    if (!questionId(id) || !k || *k < 0) return false;
  }
  return true;
}

}  // namespace tavemo
