/*
 * Checks that JSON lookups treat null, missing and wrongly typed values as absent, and that
 * parsing refuses broken text and keeps member order.
 */
#include "common/Json.h"

#include <gtest/gtest.h>

using namespace tavemo;

TEST(Json, NullSafeLookupAndScalarText) {
  auto doc = parseJson(R"({"a":null,"b":"文字","n":12,"f":1.5,"t":true,"o":{"x":1}})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(objectForKeyNotNull(*doc, "a"), nullptr);
  EXPECT_EQ(objectForKeyNotNull(*doc, "missing"), nullptr);
  // Asking a non-object for a key is allowed and finds nothing.
  EXPECT_EQ(objectForKeyNotNull(Json::array(), "b"), nullptr);
  ASSERT_NE(objectForKeyNotNull(*doc, "o"), nullptr);
  EXPECT_EQ(stringForKey(*doc, "b"), "文字");
  EXPECT_EQ(stringForKey(*doc, "n"), "12");
  EXPECT_EQ(stringForKey(*doc, "f"), "1.5");
  // True becomes "1", not "true", while null and objects give empty text.
  EXPECT_EQ(stringForKey(*doc, "t"), "1");
  EXPECT_EQ(stringForKey(*doc, "a"), "");
  EXPECT_EQ(stringForKey(*doc, "o"), "");
}

// Empty text counts as malformed. Writing keeps z before a, so keys are not sorted.
TEST(Json, MalformedTextGivesNothingAndOrderIsKept) {
  EXPECT_FALSE(parseJson("{\"a\":").has_value());
  EXPECT_FALSE(parseJson("").has_value());
  auto doc = parseJson(R"({"z":1,"a":2})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(jsonText(*doc), R"({"z":1,"a":2})");
}
