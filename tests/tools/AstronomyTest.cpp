// The astronomy under the calendar against worked examples and published instants.

#include <gtest/gtest.h>

#include <cmath>

#include "calendar/AstronomicalEvents.h"
#include "calendar/DeltaT.h"
#include "calendar/JulianDay.h"
#include "calendar/MoonPhase.h"
#include "calendar/Nutation.h"
#include "calendar/SunPosition.h"

using namespace tavemo::calendar;

TEST(JulianDay, DayNumbersRoundTripAndNameDays) {
  EXPECT_EQ(JulianDay::numberOfDate(2000, 1, 1), 2451545);
  EXPECT_EQ(JulianDay::numberOfDate(1582, 10, 15), 2299161);
  EXPECT_EQ(JulianDay::dayText(JulianDay::numberOfDate(2100, 12, 31)), "21001231");
  for (int n = JulianDay::numberOfDate(1899, 1, 1); n <= JulianDay::numberOfDate(2102, 12, 31); ++n) {
    CivilDate d = JulianDay::dateOfNumber(n);
    ASSERT_EQ(JulianDay::numberOfDate(d.year, d.month, d.day), n);
  }
  // 2000-01-01 12:00 UT is 20:00 in UTC+8; 16:00 UT is already the 2nd there.
  EXPECT_EQ(JulianDay::timeText(2451545.0, 8), "2000-01-01 20:00:00");
  EXPECT_EQ(JulianDay::civilDayOf(2451545.0 + 4.0 / 24, 8), JulianDay::numberOfDate(2000, 1, 2));
  EXPECT_EQ(JulianDay::civilDayOf(2451545.0 + 4.0 / 24 - 1e-6, 8), JulianDay::numberOfDate(2000, 1, 1));
}

TEST(Astronomy, MatchesMeeusWorkedExamples) {
  // Nutation, example 22.a: 1987-04-10 0h TD, Δψ = −3.788″.
  EXPECT_NEAR(Nutation::inLongitude((2446895.5 - 2451545.0) / 36525.0), -3.788, 0.001);
  // Sun, example 25.b: 1992-10-13 0h TD, apparent longitude 199°54′21.818″.
  EXPECT_NEAR(SunPosition::apparentLongitude(2448908.5), 199 + 54 / 60.0 + 21.818 / 3600.0, 0.3 / 3600.0);
  // New moon, example 49.a: 1977 February, k = −283, JDE 2443192.65118.
  EXPECT_NEAR(MoonPhase::newMoon(-283), 2443192.65118, 1e-5);
  EXPECT_EQ(MoonPhase::lunationNear(2443192.6), -283);
}

TEST(Astronomy, DeltaTFollowsThePolynomialsAndJoinsThem) {
  EXPECT_NEAR(DeltaT::seconds(1900.0), -2.79, 1e-9);
  EXPECT_NEAR(DeltaT::seconds(2000.0), 63.86, 1e-9);
  // The pieces meet where they hand over, within a fraction of a second.
  for (double y : {1900.0, 1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2050.0, 2150.0})
    EXPECT_NEAR(DeltaT::seconds(y - 1e-6), DeltaT::seconds(y), 0.7) << y;
}

TEST(Astronomy, SolarTermsComeInOrderAtTheirLongitudes) {
  double from = JulianDay::numberOfDate(2024, 1, 1) - 0.5;
  auto terms = AstronomicalEvents::solarTerms(from, from + 366);
  ASSERT_EQ(terms.size(), 24u);
  EXPECT_EQ(terms.front().id, 23);  // 小寒 opens the Gregorian year
  for (std::size_t i = 0; i < terms.size(); ++i) {
    double longitude = SunPosition::apparentLongitude(terms[i].jde);
    double off = std::remainder(longitude - AstronomicalEvents::longitudeOfTerm(terms[i].id), 360.0);
    EXPECT_LT(std::fabs(off), 1e-6);
    if (i > 0) {
      EXPECT_EQ(terms[i].id, terms[i - 1].id % 24 + 1);
    }
  }
  EXPECT_EQ(AstronomicalEvents::termIdOfLongitude(315), 1);
  EXPECT_EQ(AstronomicalEvents::termIdOfLongitude(0), 4);
  EXPECT_EQ(AstronomicalEvents::termIdOfLongitude(270), 22);
  EXPECT_EQ(AstronomicalEvents::termIdOfLongitude(300), 24);
}

namespace {

struct PublishedInstant {
  const char* what;
  int year, month, day, hour, minute;  // China Standard Time, to the minute
  int termId;                          // 0 for a new moon
};

// Published instants (observatory almanacs), each to the minute.
constexpr PublishedInstant kPublished[] = {
    {"立春 2024", 2024, 2, 4, 16, 27, 1},   {"立春 2025", 2025, 2, 3, 22, 10, 1},
    {"冬至 2024", 2024, 12, 21, 17, 20, 22}, {"冬至 2025", 2025, 12, 21, 23, 3, 22},
    {"冬至 2021", 2021, 12, 21, 23, 59, 22}, {"new moon 2020-01", 2020, 1, 25, 5, 42, 0},
    {"new moon 2025-01", 2025, 1, 29, 20, 36, 0},
};

}  // namespace

TEST(Astronomy, InstantsMatchPublishedAlmanacsWithinHalfAMinute) {
  for (const auto& p : kPublished) {
    double published = JulianDay::numberOfDate(p.year, p.month, p.day) - 0.5 + (p.hour - 8) / 24.0 + p.minute / 1440.0;
    double ours = 0;
    if (p.termId) {
      for (const auto& t : AstronomicalEvents::solarTerms(published - 10, published + 10))
        if (t.id == p.termId) ours = t.jdUT;
    } else {
      for (const auto& n : AstronomicalEvents::newMoons(published - 10, published + 10)) ours = n.jdUT;
    }
    // Inside the published minute, give or take 30 s.
    double seconds = (ours - published) * 86400.0;
    EXPECT_GT(seconds, -30) << p.what << " at " << JulianDay::timeText(ours, 8);
    EXPECT_LT(seconds, 90) << p.what << " at " << JulianDay::timeText(ours, 8);
  }
}
