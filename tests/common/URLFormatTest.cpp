/*
 * Decodes form-style URL text and compares the results: plus signs become spaces and percent
 * escapes become UTF-8 text, while text that can't be decoded gives no value at all.
 */
#include "common/URLFormat.h"

#include <gtest/gtest.h>

namespace tavemo {
namespace {

TEST(URLFormat, PlusIsASpaceAndEscapesAreUTF8) {
  const std::pair<const char*, const char*> cases[] = {
      {"a+b%20c", "a b c"}, {"100%25", "100%"},  {"%E4%B8%AD%e6%96%87", "中文"}, {"", ""},
      {"%2B+", "+ "},       {"plain", "plain"}, {"%41%2f", "A/"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(stringByDecodingURLFormat(text), expected) << text;
}

TEST(URLFormat, BrokenEscapesAndInvalidUTF8GiveNoText) {
  // Besides cut or non-hex escapes, the list holds stray bytes, an overlong form, a surrogate and
  // a code point above U+10FFFF, none of them valid UTF-8.
  for (const char* text : {"%", "%4", "abc%zz", "%FF", "%E4%B8", "%C0%AF", "%ED%A0%80", "%F4%90%80%80", "%80"})
    EXPECT_EQ(stringByDecodingURLFormat(text), std::nullopt) << text;
}

}  // namespace
}  // namespace tavemo
