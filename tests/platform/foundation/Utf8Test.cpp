#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Utf8, CountsCodePointsAndUtf16Units) {
  struct Case {
    std::string text;
    std::size_t codePoints, utf16Units;
  } cases[] = {
      {"", 0, 0}, {"abc", 3, 3}, {"中文", 2, 2}, {"é", 1, 1}, {"😀", 1, 2}, {"妈妈😀x", 4, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codePointCount(c.text), c.codePoints) << c.text;
    EXPECT_EQ(utf16Length(c.text), c.utf16Units) << c.text;
  }
}

TEST(Utf8, SequencesAtTheEdgesOfEachFormAreTakenAndTheRestRefused) {
  struct Case {
    std::string bytes;
    std::size_t length;  // of the sequence at the start, 0 for none
  } cases[] = {
      {"A", 1},
      {"\xc2\x80", 2},          {"\xdf\xbf", 2},
      {"\xe0\xa0\x80", 3},      {"\xed\x9f\xbf", 3},     {"\xee\x80\x80", 3},
      {"\xf0\x90\x80\x80", 4},  {"\xf4\x8f\xbf\xbf", 4},
      {"\x80", 0},              // a continuation byte alone
      {"\xc0\xaf", 0},          {"\xc1\xbf", 0},         // overlong two-byte forms
      {"\xe0\x9f\xbf", 0},      {"\xf0\x8f\xbf\xbf", 0},  // overlong three- and four-byte forms
      {"\xed\xa0\x80", 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0},  {"\xf5\x80\x80\x80", 0}, {"\xff", 0},  // beyond U+10FFFF
      {"\xe4\xb8", 0},          {"\xe4\x41\xad", 0},     // cut short, or not continued
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validUtf8SequenceLength(c.bytes, 0), c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(isValidUtf8(c.bytes), c.length > 0) << testing::PrintToString(c.bytes);
    EXPECT_EQ(isValidUtf8("ok " + c.bytes + " ok"), c.length > 0) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace platform
