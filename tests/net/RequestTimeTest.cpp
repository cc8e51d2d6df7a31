#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/TextConventions.h"
#include "protocol/RequestSignature.h"

namespace tavemo {
namespace {

using std::chrono::system_clock;

// TZ set for the scope, the former value back after.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (saved_) setenv("TZ", saved_->c_str(), 1); else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

std::tm fieldsOf(const std::string& text) {
  std::tm f{};
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &f.tm_year, &f.tm_mon, &f.tm_mday, &f.tm_hour, &f.tm_min, &f.tm_sec);
  f.tm_year -= 1900;
  f.tm_mon -= 1;
  f.tm_isdst = -1;
  return f;
}

// mktime's answer for a reading, as a clock that came through the day before sees it: mktime
// starts from the offset of its last call, which decides readings the clock shows twice.
std::time_t mktimeAfterDayBefore(const std::string& text) {
  std::tm before = fieldsOf(text);
  before.tm_mday -= 1;
  std::mktime(&before);
  std::tm f = fieldsOf(text);
  return std::mktime(&f);
}

std::string readingAt(std::int64_t secondsOnTheLocalClock) {
  // The local clock's reading as UTC fields: plain calendar arithmetic.
  std::time_t t = secondsOnTheLocalClock;
  std::tm f{};
  gmtime_r(&t, &f);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &f);
  return text;
}

std::int64_t localClockOf(const char* day) {
  std::tm f = fieldsOf(std::string(day) + " 00:00:00");
  return timegm(&f);
}

// Two days of each zone around a change of offset (or none), every reading of the local clock
// 17 seconds apart, so that every second of the minute comes up: the instant each names, and
// every instant's reading, as mktime and localtime_r give them.
TEST(RequestTime, EqualsTheLibraryAroundChangesOfOffset) {
  struct Case {
    const char* zone;
    const char* day;  // the day before the change
  } cases[] = {
      {"America/New_York", "2026-03-07"},  // 02:00 skips to 03:00
      {"America/New_York", "2026-10-31"},  // 01:00–02:00 twice
      {"Europe/Berlin", "2026-03-28"},
      {"Europe/Berlin", "2026-10-24"},
      {"Asia/Shanghai", "1991-04-13"},     // the last years with summer time
      {"Asia/Shanghai", "1991-09-14"},
      {"Asia/Shanghai", "1900-12-31"},     // local mean time (+8:05:43) to +8:00
      {"Asia/Shanghai", "2026-06-01"},
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    const std::int64_t start = localClockOf(c.day);
    int mismatches = 0;
    for (std::int64_t s = start; s < start + 2 * 86400 && mismatches < 5; s += 17) {
      const std::string reading = readingAt(s);
      auto parsed = RequestSignature::parseRequestTime(reading);
      ASSERT_TRUE(parsed) << reading;
      if (system_clock::to_time_t(*parsed) != mktimeAfterDayBefore(reading)) {
        ++mismatches;
        ADD_FAILURE() << c.zone << " " << reading << ": " << system_clock::to_time_t(*parsed) << " against mktime's "
                      << mktimeAfterDayBefore(reading);
      }
      // The same count of seconds as an instant (near the readings, whatever the offset).
      const auto instant = system_clock::from_time_t(s);
      const std::string expected = localTimeText(instant, "%Y-%m-%d %H:%M:%S");
      if (RequestSignature::requestTimeText(instant) != expected) {
        ++mismatches;
        ADD_FAILURE() << c.zone << " at " << s << ": " << RequestSignature::requestTimeText(instant) << " against "
                      << expected;
      }
    }
  }
}

// mktime carries the fields over; so does the parser.
TEST(RequestTime, CarriesOverLikeMktime) {
  ZoneScope zone("Europe/Berlin");
  for (const char* reading : {"2026-02-31 12:00:00", "2026-04-31 23:59:60", "2026-12-31 23:59:60",
                              "2024-02-29 00:00:00", "2026-03-29 02:30:00", "2026-10-25 02:30:00"}) {
    auto parsed = RequestSignature::parseRequestTime(reading);
    ASSERT_TRUE(parsed) << reading;
    EXPECT_EQ(system_clock::to_time_t(*parsed), mktimeAfterDayBefore(reading)) << reading;
  }
  ASSERT_TRUE(RequestSignature::parseRequestTime("2262-04-10 00:00:00"));
  EXPECT_FALSE(RequestSignature::parseRequestTime("2262-04-13 00:00:00"));  // past the clock's range
  EXPECT_FALSE(RequestSignature::parseRequestTime("1899-12-31 23:59:59"));
}

// Hours 4096 apart share a slot of the table; threads that fill it by turns, one with summer
// time and one without, must each still read their own hour.
TEST(RequestTime, ThreadsSharingASlotReadTheirOwnHour) {
  ZoneScope zone("Europe/Berlin");
  const std::string winter = "2026-01-05 10:20:30";
  const std::time_t expected[] = {mktimeAfterDayBefore(winter), mktimeAfterDayBefore(winter) + 4096 * 3600};
  const std::string readings[] = {winter, localTimeText(system_clock::from_time_t(expected[1]), "%Y-%m-%d %H:%M:%S")};
  ASSERT_EQ(readings[1], readingAt(localClockOf("2026-01-05") + 37230 + 4097 * 3600));  // in summer time
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        const int which = (i + t) % 2;
        auto parsed = RequestSignature::parseRequestTime(readings[which]);
        if (!parsed || system_clock::to_time_t(*parsed) != expected[which]) ++wrong[t];
        if (RequestSignature::requestTimeText(system_clock::from_time_t(expected[which])) != readings[which])
          ++wrong[t];
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace tavemo
