/*
 * Builds the texts and picture names for one analysed result. A result comes in directly or is
 * worked out from a stored score string; either way the private constructor fetches the advice
 * sections and builds the companion-and-tendency sentence once. Picture names and the strip width
 * are derived on demand from the type code followed by the gender code, so both depend on the same
 * picture count.
 */
#include "constitution/TizhiResultContent.h"

#include <utility>

#include "constitution/TizhiContent.h"

namespace tavemo {

namespace {

// "兼有气虚质、阳虚质。" for the known codes of the list; empty when none is known.
std::string sentencePart(const char* lead, const std::vector<std::string>& codes) {
  std::string names;
  for (const std::string& code : codes) {
    std::optional<std::string> name = TizhiAnalyze::tizhiNameByTizhi(code);
    if (!name) continue;
    if (!names.empty()) names += "、";
    names += *name + "质";
  }
  return names.empty() ? std::string() : lead + names + "。";
}

}  // namespace

// Passes a copy, not a move, so result.gender is still readable whichever argument is evaluated
// first.
TizhiResultContent::TizhiResultContent(TizhiAnalyzeResult result)
    : TizhiResultContent(result, result.gender) {}

TizhiResultContent::TizhiResultContent(TizhiAnalyzeResult result, std::string gender)
    : result_(std::move(result)), gender_(std::move(gender)) {
  tizhiDesc_ = TizhiAnalyze::getTizhiConfigByTizhi(result_.tizhi, gender_);
  jyqxText_ = makeJianyouQingxiangText(result_);
}

TizhiResultContent TizhiResultContent::fromStringScores(std::string_view scoreString, int gender) {
  std::optional<TizhiAnalyzeResult> result = TizhiAnalyze::analyzeScoreString(scoreString, gender);
  return TizhiResultContent(result.value_or(TizhiAnalyzeResult{}), std::to_string(gender));
}

std::optional<std::string> TizhiResultContent::tagPictureName() const {
  if (!TizhiAnalyze::tizhiNameByTizhi(result_.tizhi)) return std::nullopt;
  return "tizhi" + result_.tizhi + "Tag.png";
}

std::vector<std::string> TizhiResultContent::pictureNames() const {
  const std::string prefix = result_.tizhi + gender_;
  std::vector<std::string> names;
  // Pictures are numbered from 1: "H2" with 11 pictures gives "H21.jpg" to "H211.jpg".
  const int count = imgNums(prefix);
  for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i) + ".jpg");
  return names;
}

double TizhiResultContent::stripContentWidth() const {
  const int count = imgNums(result_.tizhi + gender_);
  // The last picture has no gap after it: 11 pictures give 11 × 165 − 15 = 1800.
  return count > 0 ? count * kPictureStep - (kPictureStep - kPictureSize) : 0;
}

std::string TizhiResultContent::sectionText(std::size_t index) const {
  if (index >= tizhiDesc_.size()) return {};
  const std::vector<std::string>& paragraphs = tizhiDesc_[index].content;
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::string& paragraph = paragraphs[i];
    if (i > 0) text += "\n";
    if (index == kSubHeadingSection && paragraph.ends_with("：")) {
      // Together with the separator above, this second newline makes the empty line before a
      // sub-heading.
      if (i > 0) text += "\n";
      text += paragraph;
    } else {
      text += "- " + paragraph;
    }
  }
  return text;
}

int TizhiResultContent::imgNums(std::string_view key) {
  // The size check keeps key[0] and key[1] in range; an empty result with gender "1" gives a
  // one-character key and so 0 pictures.
  if (key.size() != 2) return 0;
  return TizhiContent::shipped().pictureCount(key[0], key[1]);
}

std::string TizhiResultContent::makeJianyouQingxiangText(const TizhiAnalyzeResult& result) {
  return sentencePart("兼有", result.jianyou) + sentencePart("倾向", result.qingxiang);
}

}  // namespace tavemo
