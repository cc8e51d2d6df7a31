#pragma once
// The analyzer's content, kept as data in the resource "tizhi-content.json": the advice
// sections per gender and type, the combination table with its advice texts, and the
// number of result pictures per type and gender. Read once; the build checks the file with
// the same rules, so a malformed or incomplete file never ships.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "constitution/TizhiAnalyze.h"

namespace tavemo {

class TizhiContent {
 public:
  static constexpr const char* kResourceName = "tizhi-content.json";
  static constexpr std::size_t kSectionCount = 5;

  // The content of the app's resources, read on first use in each environment (from any
  // thread) and kept while the environment keeps its objects. A missing or broken file gives
  // empty content: no sections, no combinations, no pictures.
  static const TizhiContent& shipped();
  // Reads and checks a content file; nothing, with the first fault in `error`, when it is
  // malformed or incomplete.
  static std::optional<TizhiContent> parse(std::string_view text, std::string& error);

  // Sections for a code "A" … "I" and a gender "1" / "2"; empty for anything else.
  const std::vector<TizhiSection>& sections(std::string_view tizhi, std::string_view gender) const;
  const std::vector<TizhiCombination>& combinations() const { return combinations_; }
  // Pictures for a type code and a gender code; 0 for any other.
  int pictureCount(char tizhi, char gender) const;

 private:
  std::map<std::string, std::map<std::string, std::vector<TizhiSection>, std::less<>>, std::less<>> advice_;
  std::vector<TizhiCombination> combinations_;
  std::map<char, std::array<int, 2>> pictures_;
};

}  // namespace tavemo
