#include "board/TavemoUtils.h"

#include <gtest/gtest.h>

namespace tavemo {
namespace {

TEST(TavemoUtilsTest, EmailFormatMatchesTheWholeText) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"mei@example.com", true},      {"Mei.Lin+tag@mail.example.cn", true}, {"a_b%c-d@x-y.info", true},
      {"mei@example", false},         {"mei@example.c", false},              {"mei@example.museum", false},
      {"mei example@example.com", false}, {"mei@example.com ", false},      {"@example.com", false},
      {"", false},                    {"小林@example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TavemoUtils::validateEmailFormat(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace tavemo
