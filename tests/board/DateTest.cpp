// The calendar service on the shipped database in a fresh app folder.

#include "board/Date.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/foundation/Analytics.h"
#include "store/dao.h"
#include "tests/support/TestSupport.h"

using namespace tavemo;
using namespace std::chrono_literals;

namespace {

// Switches the process's time zone for as long as the object lives, then puts back what was there.
// TZ belongs to the whole process, so threads that use local time must not run while it changes.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ was set at all: an empty TZ and an unset one mean different zones, so
    // an empty saved_ could not tell them apart.
    had_ = old != nullptr;
    // The text is copied because the pointer from getenv may no longer be valid after setenv.
    if (had_) saved_ = old;
    set(zone);
  }
  ~TimeZoneScope() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    // Without tzset the C library may go on using the zone it read before.
    tzset();
  }
  // May be called again during a test. The value to restore stays the one found at construction.
  void set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

class DateTest : public ::testing::Test {
 protected:
  // Local time on a day of the device's zone.
  static TimePoint at(const char* day, int hours, int minutes = 0, int seconds = 0) {
    // The day must be a valid eight-digit one, as the result of parseDay is dereferenced
    // unchecked. The time is added as elapsed time to local midnight.
    return *parseDay(day) + std::chrono::hours(hours) + std::chrono::minutes(minutes) + std::chrono::seconds(seconds);
  }
  // The database the lookups read: the shipped copy in the documents folder.
  dao& store() {
    // Created at the first call, when env has already set up the folders. A test that never calls
    // it, such as the one with the corrupt file, has no dao of its own.
    if (!store_) store_ = std::make_unique<dao>();
    return *store_;
  }

  // Declared first so that the zone is in force before the environment is built and is restored
  // after it is gone.
  TimeZoneScope zone{"Asia/Shanghai"};
  test::TestEnvironment env;
  std::unique_ptr<dao> store_;
};

}  // namespace

TEST_F(DateTest, LooksUpTheLocalDayInTheShippedTable) {
  auto record = Date::getLunarDateByCalendarDate(at("20130204", 10));
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, (LunarDay{{"nongli", "腊月廿四"}, {"jieqiID", "1"}, {"jieqi", "立春"}, {"date", "2月4日"}}));
  auto newYear = Date::getLunarDateByCalendarDate(at("20260217", 8));
  ASSERT_TRUE(newYear);
  EXPECT_EQ((*newYear)["nongli"], "正月初一");
  EXPECT_EQ((*newYear)["date"], "2月17日");
  auto leap = Date::getLunarDateByCalendarDate(at("20251221", 12));
  ASSERT_TRUE(leap);
  EXPECT_EQ((*leap)["jieqi"], "冬至");
  EXPECT_EQ((*leap)["date"], "12月21日");
}

TEST_F(DateTest, ASecondLookupOfTheSameDayDoesNotReadTheStore) {
  auto first = Date::getLunarDateByCalendarDate(at("20130204", 10));
  ASSERT_TRUE(first);
  // Take the row away: only the cache can still answer.
  store().deleteFrom("date", {{"date", "20130204"}});
  // Asks the store directly, past the cache. Without this proof that the row is gone, the next
  // lookup would say nothing about caching.
  ASSERT_FALSE(Date::lunarDayFromStore(store(), "20130204"));
  // Another time on the same day must hit the same entry, so the cache goes by local day and not
  // by instant.
  auto again = Date::getLunarDateByCalendarDate(at("20130204", 23, 59, 59));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  // Dropping the cache sends the next lookup to the store, which no longer has the day.
  Date::releaseSharedDictionary();
  EXPECT_FALSE(Date::getLunarDateByCalendarDate(at("20130204", 10)));
}

TEST_F(DateTest, LocalMidnightSeparatesTwoDays) {
  auto before = Date::getLunarDateByCalendarDate(at("20130203", 23, 59, 59));
  auto after = Date::getLunarDateByCalendarDate(at("20130204", 0));
  ASSERT_TRUE(before && after);
  EXPECT_EQ((*before)["nongli"], "腊月廿三");
  // The day before 立春 still carries 大寒, which began about two weeks earlier: a row names the term
  // in force, not just the one starting that day.
  EXPECT_EQ((*before)["jieqi"], "大寒");
  EXPECT_EQ((*before)["date"], "2月3日");
  EXPECT_EQ((*after)["nongli"], "腊月廿四");
  EXPECT_EQ((*after)["jieqi"], "立春");
}

TEST_F(DateTest, TheDayIsTakenInTheDevicesTimeZone) {
  TimePoint instant = at("20130204", 2);  // 2013-02-03 18:00 UTC
  EXPECT_EQ((*Date::getLunarDateByCalendarDate(instant))["date"], "2月4日");
  // The same instant is now 18:00 on the previous day. The lookup must work out the day afresh
  // instead of keeping the zone of the first call or returning the record cached for February 4.
  zone.set("UTC");
  EXPECT_EQ((*Date::getLunarDateByCalendarDate(instant))["date"], "2月3日");
}

TEST_F(DateTest, AMissingDayGivesNothingAndIsNotCached) {
  EXPECT_FALSE(Date::getLunarDateByCalendarDate(at("18991231", 12)));
  // Had the miss been cached, the row added now would stay unseen.
  store().insertInto("date", {{"date", "18991231"}, {"nongli", "冬月三十"}, {"jieqi", "22"}});
  auto record = Date::getLunarDateByCalendarDate(at("18991231", 12));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["nongli"], "冬月三十");
  // The row was stored with the number 22, so the name is filled in during the lookup.
  EXPECT_EQ((*record)["jieqi"], "冬至");
}

TEST_F(DateTest, ACorruptDatabaseReadsAsAMissingDay) {
  // Replaces the documents copy with 4096 bytes that are no database.
  test::writeFile(env.folders().documents / "tavemo.db", std::string(4096, 'x'));
  EXPECT_FALSE(Date::getLunarDateByCalendarDate(at("20130204", 10)));
  // The caller sees no more than a missing day, so the recorded error is what tells of the
  // failure.
  EXPECT_FALSE(platform::Analytics::shared().errors("-1002").empty());
}

TEST_F(DateTest, SolarTermNamesByIdTextOrNumber) {
  // The leading digits decide: "07" reads as 7 and "16abc" as 16. Texts without a number, and
  // numbers outside 1 to 24, give an empty name.
  const std::vector<std::pair<std::string, std::string>> kNames = {
      {"1", "立春"}, {"4", "春分"}, {"16", "秋分"}, {"20", "小雪"}, {"22", "冬至"}, {"24", "大寒"},
      {"07", "立夏"}, {"16abc", "秋分"}, {"0", ""},     {"25", ""},     {"", ""},     {"-3", ""}};
  for (const auto& [id, name] : kNames) EXPECT_EQ(Date::getJieqiNameByJieqiID(id), name) << id;
  EXPECT_EQ(Date::getJieqiNameByJieqiID(16), "秋分");
  EXPECT_EQ(Date::getJieqiNameByJieqiID(25), "");
}

TEST_F(DateTest, ConcurrentLookupsAndReleasesStayConsistent) {
  // Each thread asks for its own days while another keeps dropping the cache.
  store();  // the documents copy exists before the threads start
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  // Drops the cache about every 100 microseconds, so the readers meet it filled, empty and in
  // between.
  std::thread releaser([&] {
    while (!stop) {
      Date::releaseSharedDictionary();
      std::this_thread::sleep_for(100us);
    }
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (int i = 0; i < 150; ++i) {
        // Readers start seven days apart and cycle through the 28 days of February 2025; reader 3
        // at step 10 asks for 1 + 31 % 28 = 4. Days thus come up again and again in different
        // threads, and the month stays 2 in the expected text.
        int day = 1 + (i + t * 7) % 28;
        TimePoint instant = at("20250201", 12) + std::chrono::hours(24 * (day - 1));
        auto record = Date::getLunarDateByCalendarDate(instant);
        std::string expected = std::to_string(2) + "月" + std::to_string(day) + "日";
        if (!record || (*record)["date"] != expected || (*record)["nongli"].empty()) ++wrong;
      }
    });
  for (auto& r : readers) r.join();
  // Set after the readers are joined, so the cache keeps being dropped for as long as they run.
  // The releaser is joined before the variables it refers to go away.
  stop = true;
  releaser.join();
  EXPECT_EQ(wrong, 0);
}
