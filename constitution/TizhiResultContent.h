#pragma once
// What the result screen shows for one result, apart from the screen: the companion-and-
// tendency sentence, the advice sections as label texts, and the picture strip.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constitution/TizhiAnalyze.h"

namespace tavemo {

class TizhiResultContent {
 public:
  // Width of one picture of the strip and its step (picture plus gap).
  static constexpr double kPictureSize = 150;
  static constexpr double kPictureStep = 165;
  // The advice section whose sub-headings are set apart.
  static constexpr std::size_t kSubHeadingSection = 4;

  // A fresh result: sections for its "tizhi" and "gender".
  explicit TizhiResultContent(TizhiAnalyzeResult result);
  // A stored exam: the score string re-classified with the gender. A malformed string gives
  // an empty result (no type, no sections, no pictures).
  static TizhiResultContent fromStringScores(std::string_view scoreString, int gender);

  const TizhiAnalyzeResult& result() const { return result_; }
  const std::vector<TizhiSection>& tizhiDesc() const { return tizhiDesc_; }
  const std::string& jyqxText() const { return jyqxText_; }

  // "tizhiATag.png"; nothing for a result without a known type.
  std::optional<std::string> tagPictureName() const;
  // "H21.jpg" … "H211.jpg": the strip's pictures for the type and gender.
  std::vector<std::string> pictureNames() const;
  // n × 165 − 15 for n pictures; 0 without pictures.
  double stripContentWidth() const;

  // The label text of advice section `index` (0 … 4): one "- paragraph" per line; in the
  // last section a paragraph ending in "：" is a sub-heading, without the dash and after an
  // empty line unless it comes first. Empty for an index past the sections.
  std::string sectionText(std::size_t index) const;

  // Number of pictures per type code followed by gender code ("H2" → 11); 0 for any other key.
  static int imgNums(std::string_view key);
  // "兼有气虚质、阳虚质。倾向痰湿质。"; each part empty when its list is.
  static std::string makeJianyouQingxiangText(const TizhiAnalyzeResult& result);

 private:
  TizhiResultContent(TizhiAnalyzeResult result, std::string gender);

  TizhiAnalyzeResult result_;
  std::string gender_;
  std::vector<TizhiSection> tizhiDesc_;
  std::string jyqxText_;
};

}  // namespace tavemo
