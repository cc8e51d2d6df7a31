/*
 * Pins down the text encodings used by the protocol code: percent escapes, UTF-8 checking, Base64,
 * MD5 and random secrets. Where an encoding can be reversed, the tests go both ways. Decoders
 * report bad input through an empty optional, which differs from a successful decode to an empty
 * string.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Utf8.h"
#include "protocol/Base64.h"
#include "protocol/Md5.h"
#include "protocol/RandomSecret.h"
#include "protocol/UrlEscaping.h"

namespace tavemo {
namespace {

TEST(UrlEscaping, EscapesAllButLettersDigitsAndUrlPunctuation) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"azAZ09", "azAZ09"},
      {"!$&'()*+,-./:;=?@_~", "!$&'()*+,-./:;=?@_~"},
      {"2026-01-01 08:00:00", "2026-01-01%2008:00:00"},
      {"100%", "100%25"},
      {"a\r\nb", "a%0D%0Ab"},
      {"中", "%E4%B8%AD"},
      {"#[]\"<>\\^`{|}", "%23%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEscape(c.text), c.escaped) << c.text;
    EXPECT_EQ(percentUnescape(c.escaped), c.text) << c.escaped;
  }
  // Escaping twice: the timestamp's space becomes %2520, and two decodes bring it back.
  EXPECT_EQ(percentEscape(percentEscape(" ")), "%2520");
  // The first pass gives %20 and the second a space. The inner result is dereferenced because
  // decoding may fail.
  EXPECT_EQ(percentUnescape(*percentUnescape("%2520")), " ");
}

TEST(UrlEscaping, RefusesBrokenEscapesAndKeepsPlus) {
  for (const char* bad : {"%", "%4", "%G0", "a%2"}) EXPECT_FALSE(percentUnescape(bad)) << bad;
  EXPECT_EQ(percentUnescape("a+b%2b"), "a+b+");
  // Only the form variant turns a plus into a space. An escaped %2B must still come out as a plus,
  // so the swap may not be applied to text already decoded.
  EXPECT_EQ(formUnescape("a+b%2B"), "a b+");
}

TEST(UrlEscaping, RecognisesUtf8) {
  EXPECT_TRUE(platform::isValidUtf8("plain 中文 😀"));
  // In order: a byte UTF-8 never uses, two sequences cut short, an overlong slash, a surrogate,
  // and a code point above U+10FFFF.
  for (const char* bad : {"\xff", "\xc3", "\xe4\xb8", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(platform::isValidUtf8(bad)) << bad;
}

TEST(Base64, EncodesAndDecodesBothWays) {
  EXPECT_EQ(base64Encode("", true), "");
  EXPECT_EQ(base64Encode("f", true), "Zg==");
  EXPECT_EQ(base64Encode("fo", true), "Zm8=");
  EXPECT_EQ(base64Encode("foo", true), "Zm9v");
  std::string long96(96, 'a');
  std::string withBreaks = base64Encode(long96, true);
  // 96 bytes make 128 characters, split after 64. No break follows the last line.
  EXPECT_EQ(withBreaks.size(), 64u + 2 + 64);
  EXPECT_EQ(withBreaks.substr(64, 2), "\r\n");
  EXPECT_EQ(base64Encode(long96, false).find('\r'), std::string::npos);
  EXPECT_EQ(base64Decode(withBreaks), long96);
  // The length 2 is given because the string would otherwise end at its zero byte.
  for (std::string bytes : {std::string("f"), std::string("fo"), std::string("\0\xff", 2), std::string("中文&=")})
    EXPECT_EQ(base64Decode(base64Encode(bytes, true)), bytes);
}

TEST(Base64, RefusesAnythingButTheAlphabet) {
  // Covers wrong padding, data after padding, a space and the URL-style characters. Line breaks
  // are different: the decoder accepts those the encoder inserts.
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v Zm9v", "Zm9v+/-_", "Zg=a", "=Zg="})
    EXPECT_FALSE(base64Decode(bad)) << bad;
  EXPECT_EQ(base64Decode(""), "");
}

TEST(Md5, MatchesKnownDigests) {
  EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(RandomSecret, Is32CapitalsAndDigitsAndDiffersEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string s = randomSecret();
    ASSERT_EQ(s.size(), 32u);
    for (char c : s) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << s;
    seen.insert(s);
  }
  // The set drops duplicates, so 20 entries mean that no secret came up twice.
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace tavemo
