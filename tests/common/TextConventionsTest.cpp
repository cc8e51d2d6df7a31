/*
 * Checks the text forms of instants, days, numbers and ids, both ways where there is a parser.
 * Timestamps are written in UTC whatever the time zone, while day texts follow the device's zone,
 * so those tests switch zones through TimeZoneScope. Parsers refuse doubtful text instead of
 * guessing, with intValue as the lenient exception.
 */
#include "common/TextConventions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tavemo;

namespace {
// Changes the process's time zone for the life of the object and puts the old one back. tzset is
// needed after each change, or the C library may go on using the former zone.
struct TimeZoneScope {
  explicit TimeZoneScope(const char* tz) {
    const char* old = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    saved_ = old ? old : "";
    had_ = old != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZoneScope() {
    // An unset TZ and an empty one mean different things, so the flag decides between restoring
    // and removing.
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_;
};
}  // namespace

TEST(TextConventions, TimestampIsUtcDefaultFormAndParsesBack) {
  TimeZoneScope tz("Asia/Shanghai");
  auto instant = std::chrono::system_clock::from_time_t(1766253921);  // 2025-12-20 18:05:21 UTC
  EXPECT_EQ(timestampText(instant), "2025-12-20 18:05:21 +0000");
  EXPECT_EQ(parseTimestamp("2025-12-20 18:05:21 +0000"), instant);
  // The same instant seen from eight hours ahead: 02:05:21 less 8 hours is 18:05:21 of the day
  // before.
  EXPECT_EQ(parseTimestamp("2025-12-21 02:05:21 +0800"), instant);
  // Without an offset the instant would be ambiguous, so it is refused.
  EXPECT_FALSE(parseTimestamp("2025-12-20 18:05:21").has_value());
  EXPECT_FALSE(parseTimestamp("garbage").has_value());
}

TEST(TextConventions, DayTextFollowsDeviceTimeZone) {
  auto instant = std::chrono::system_clock::from_time_t(1766253921);  // 18:05 UTC
  {
    TimeZoneScope tz("Asia/Shanghai");  // 02:05 next day
    EXPECT_EQ(dayText(instant), "20251221");
    auto midnight = parseDay("20251221");
    ASSERT_TRUE(midnight);
    // A day begins at local midnight; in Shanghai that is 16:00 UTC of the previous day.
    EXPECT_EQ(timestampText(*midnight), "2025-12-20 16:00:00 +0000");
  }
  {
    TimeZoneScope tz("UTC");
    EXPECT_EQ(dayText(instant), "20251220");
  }
  // An impossible date is refused, not rolled over into March.
  EXPECT_FALSE(parseDay("20230231").has_value());
  EXPECT_FALSE(parseDay("2023-02-01").has_value());
}

TEST(TextConventions, DecimalTextAndParsing) {
  EXPECT_EQ(decimalText(std::int64_t{1000}), "1000");
  EXPECT_EQ(decimalText(75.0), "75");
  EXPECT_EQ(decimalText(0.5), "0.5");
  EXPECT_EQ(decimalText(-12.25), "-12.25");
  EXPECT_EQ(parseInteger("1234"), 1234);
  EXPECT_EQ(parseInteger("-7"), -7);
  EXPECT_FALSE(parseInteger("12a").has_value());
  EXPECT_FALSE(parseInteger("").has_value());
  // The 64-bit range exactly, and one sign at most.
  EXPECT_EQ(parseInteger("-9223372036854775808"), INT64_MIN);
  // These are the ends of the 64-bit range; one step past either end is in the refused list below.
  EXPECT_EQ(parseInteger("+9223372036854775807"), INT64_MAX);
  for (const char* refused : {"9223372036854775808", "-9223372036854775809", "--1", "+-1", "-+1", "++1", "-", "+", " 1", "1 "})
    EXPECT_FALSE(parseInteger(refused).has_value()) << refused;
  // Digits only, at least one, and no more than asked for; a sign or space is not a digit.
  EXPECT_TRUE(isDigits("0123456789"));
  EXPECT_TRUE(isDigits("123456789", 9));
  for (const char* refused : {"", "1234567890", "-1", "+1", " 1", "1a", "１"})
    EXPECT_FALSE(isDigits(refused, 9)) << refused;
  EXPECT_TRUE(isPlainId("Az09-_"));
  EXPECT_TRUE(isPlainId(std::string(64, 'x')));
  // The last entry is built with its length, 3, so the zero byte stays inside the string and has
  // to be refused.
  for (const std::string& refused :
       std::vector<std::string>{"", std::string(65, 'x'), "../x", "a/b", "a b", "a.b", "é", std::string("a\0b", 3)})
    EXPECT_FALSE(isPlainId(refused)) << refused;
  // Unlike parseInteger, this reads the leading digits and gives 0 when there are none.
  EXPECT_EQ(intValue("12abc"), 12);
  EXPECT_EQ(intValue(""), 0);
  // A separator at the end yields a last, empty part; it is not dropped.
  EXPECT_EQ(split("3,12,", ","), (std::vector<std::string>{"3", "12", ""}));
  EXPECT_EQ(join({"a", "b"}, ","), "a,b");
  EXPECT_EQ(trim("  x y \n"), "x y");
}
