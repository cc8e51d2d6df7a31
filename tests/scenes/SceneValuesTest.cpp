/*
 * Checks the lenient readers that take a number, an integer, a flag or a text out of a JSON object
 * by key. An unusable or missing value is no error: it reads as 0, false or an empty string.
 */
#include "scenes/SceneValues.h"

#include <gtest/gtest.h>

namespace tavemo {
namespace {

// The first member is raw JSON, so a text value carries its own escaped quotes.
struct NumberCase {
  const char* json;
  double number;
  int integer;
};

TEST(SceneValues, NumbersReadFromNumbersAndNumericText) {
  // Text counts up to its last leading digit, so "12abc" gives 12. Integers are cut, not rounded:
  // 2.75 gives 2. 1e300 fits a double but no int, so the integer reads as 0.
  const NumberCase cases[] = {
      {"5", 5, 5},         {"2.75", 2.75, 2}, {"\"12abc\"", 12, 12}, {"\" 7\"", 7, 7},
      {"\"abc\"", 0, 0},   {"\"\"", 0, 0},    {"true", 0, 0},        {"null", 0, 0},
      {"[1]", 0, 0},       {"{}", 0, 0},      {"\"nan\"", 0, 0},     {"1e300", 1e300, 0},
      {"-3", -3, -3},
  };
  for (const auto& c : cases) {
    const auto object = parseJson(std::string("{\"v\":") + c.json + "}");
    ASSERT_TRUE(object) << c.json;
    EXPECT_DOUBLE_EQ(sceneNumber(*object, "v"), c.number) << c.json;
    EXPECT_EQ(sceneInteger(*object, "v"), c.integer) << c.json;
  }
  EXPECT_EQ(sceneNumber(Json::object(), "v"), 0);
  // A container that is no object has no keys and reads as 0.
  EXPECT_EQ(sceneNumber(Json::array(), "v"), 0);
}

TEST(SceneValues, BooleansReadFromBooleansNumbersAndLeadingLetters) {
  // For text the first character decides, in either case: y, t or a nonzero digit means true.
  const std::pair<const char*, bool> cases[] = {
      {"true", true},     {"false", false},  {"1", true},      {"0", false},     {"0.5", true},
      {"\"Yes\"", true},  {"\"y\"", true},   {"\"True\"", true}, {"\"t\"", true}, {"\"9\"", true},
      {"\"0\"", false},   {"\"no\"", false}, {"\"\"", false},  {"\"false\"", false}, {"null", false},
      {"[true]", false},  {"{}", false},
  };
  for (const auto& [json, expected] : cases) {
    const auto object = parseJson(std::string("{\"v\":") + json + "}");
    ASSERT_TRUE(object) << json;
    EXPECT_EQ(sceneBool(*object, "v"), expected) << json;
  }
}

// A number is not turned into text.
TEST(SceneValues, KeysAreCaseSensitiveAndTextIsOnlyText) {
  const auto object = parseJson(R"({"Title":"a","n":3,"s":"文字"})");
  ASSERT_TRUE(object);
  EXPECT_EQ(sceneText(*object, "title"), "");
  EXPECT_EQ(sceneText(*object, "Title"), "a");
  EXPECT_EQ(sceneText(*object, "n"), "");
  EXPECT_EQ(sceneText(*object, "s"), "文字");
}

}  // namespace
}  // namespace tavemo
