/*
 * Checks the JSON helpers on which answer parsing rests: lookups that give null or empty text
 * where a value is missing or of the wrong kind, and a parser that refuses malformed, too deep or
 * too long text. The limits are read from JsonLimits where possible, so the boundary tests follow
 * a changed limit.
 */
#include "common/Json.h"
#include "platform/foundation/BoundedJson.h"

#include <gtest/gtest.h>

using namespace tavemo;

TEST(Json, NullSafeLookupAndScalarText) {
  auto doc = parseJson(R"({"a":null,"b":"文字","n":12,"f":1.5,"t":true,"o":{"x":1}})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(objectForKeyNotNull(*doc, "a"), nullptr);
  EXPECT_EQ(objectForKeyNotNull(*doc, "missing"), nullptr);
  // A lookup in something that is no object gives null as well, so callers need not check the kind
  // first.
  EXPECT_EQ(objectForKeyNotNull(Json::array(), "b"), nullptr);
  ASSERT_NE(objectForKeyNotNull(*doc, "o"), nullptr);
  EXPECT_EQ(stringForKey(*doc, "b"), "文字");
  EXPECT_EQ(stringForKey(*doc, "n"), "12");
  EXPECT_EQ(stringForKey(*doc, "f"), "1.5");
  // Scalars become text, true as 1; null and objects become empty text.
  EXPECT_EQ(stringForKey(*doc, "t"), "1");
  EXPECT_EQ(stringForKey(*doc, "a"), "");
  EXPECT_EQ(stringForKey(*doc, "o"), "");
}

TEST(Json, MalformedTextGivesNothingAndOrderIsKept) {
  EXPECT_FALSE(parseJson("{\"a\":").has_value());
  EXPECT_FALSE(parseJson("").has_value());
  auto doc = parseJson(R"({"z":1,"a":2})");
  ASSERT_TRUE(doc);
  // Writing keeps z before a, the order of the source and not of the alphabet.
  EXPECT_EQ(jsonText(*doc), R"({"z":1,"a":2})");
}

namespace {
// Gives depth opening and as many closing signs: nested(2) is [[]].
std::string nested(std::size_t depth, char open = '[', char close = ']') {
  return std::string(depth, open) + std::string(depth, close);
}
}  // namespace

TEST(Json, DepthAndSizeBeyondTheLimitsAreMalformed) {
  const platform::JsonLimits limits;
  EXPECT_TRUE(parseJson(nested(limits.depth)).has_value());
  EXPECT_FALSE(parseJson(nested(limits.depth + 1)).has_value());
  // The probe's answer: far too deep to copy or dump on a thread's stack.
  EXPECT_FALSE(parseJson(R"({"status":"success","data":)" + nested(50000) + "}").has_value());
  // The loop runs from 0 up to and including the limit, so it opens one object too many; objects
  // count towards depth just as arrays do.
  std::string objects;
  for (std::size_t i = 0; i <= limits.depth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(limits.depth + 1, '}');
  EXPECT_FALSE(parseJson(objects).has_value());

  // With its two quotes the text is exactly as long as allowed. One more space, though meaningless
  // in JSON, is too much.
  std::string big = "\"" + std::string(limits.bytes - 2, 'x') + "\"";
  EXPECT_TRUE(parseJson(big).has_value());
  EXPECT_FALSE(parseJson(big + " ").has_value());
  // The text has 7 bytes against a limit of 6, while its depth is well within bounds.
  EXPECT_FALSE(platform::parseBoundedJson(R"({"a":1})", {.depth = 64, .bytes = 6}).has_value());
}

TEST(Json, TypedLookupGivesOnlyTheAskedType) {
  auto doc = parseJson(R"({"a":[1],"o":{"x":1},"s":"t","n":null})");
  ASSERT_TRUE(doc);
  EXPECT_NE(arrayForKey(*doc, "a"), nullptr);
  EXPECT_NE(dictionaryForKey(*doc, "o"), nullptr);
  for (const char* key : {"o", "s", "n", "missing"}) EXPECT_EQ(arrayForKey(*doc, key), nullptr) << key;
  for (const char* key : {"a", "s", "n", "missing"}) EXPECT_EQ(dictionaryForKey(*doc, key), nullptr) << key;
  EXPECT_EQ(arrayForKey(Json::array({1}), "a"), nullptr);
}
