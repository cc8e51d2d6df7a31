// The simulated weather over the real city table: plausible for the region and season,
// consistent from one day to the next, and the same every time it is asked.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "calendar/JulianDay.h"
#include "server/LocalServer.h"
#include "server/catalog/ServerContent.h"

namespace tavemo::test {
namespace {

using server::City;
using server::SimulatedWeather;

class WeatherSimulatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(server::ServerContent::load(server::LocalServer::defaultContentDir(), content, error)) << error;
    ASSERT_TRUE(content);
  }
  static void TearDownTestSuite() { content.reset(); }

  static const City& city(const char* name) {
    const City* c = content->cities.find(name);
    EXPECT_TRUE(c) << name;
    return c ? *c : content->cities.cities().front();
  }
  static int day(int year, int month, int d) { return calendar::JulianDay::numberOfDate(year, month, d); }

  static inline std::unique_ptr<server::ServerContent> content;
};

TEST_F(WeatherSimulatorTest, TheCityTableCoversTheRegionData) {
  EXPECT_EQ(content->cities.cities().size(), 343u);  // the 344 names without "GPS定位"
  const std::map<std::string, int> perProvince = {
      {"北京", 1},   {"上海", 1},   {"天津", 1},   {"重庆", 1},  {"广东", 21}, {"四川", 21}, {"浙江", 11}, {"贵州", 9},
      {"辽宁", 14},  {"江苏", 13},  {"福建", 9},   {"河北", 11}, {"河南", 18}, {"吉林", 9},  {"黑龙江", 13},
      {"山东", 17},  {"安徽", 17},  {"广西", 14},  {"海南", 2},  {"内蒙古", 12}, {"山西", 11}, {"宁夏", 5},
      {"甘肃", 14},  {"陕西", 10},  {"青海", 8},   {"湖北", 17}, {"湖南", 14}, {"江西", 11}, {"云南", 16},
      {"新疆", 15},  {"西藏", 7}};
  std::map<std::string, int> counted;
  std::map<std::string, const City*> capital;  // each province's first city
  for (const City& c : content->cities.cities()) {
    ++counted[c.province];
    capital.emplace(c.province, &c);
    // A coordinate typo shows as a city far from its province or not nearest to itself.
    bool vast = c.province == "新疆" || c.province == "内蒙古" || c.province == "西藏" || c.province == "青海";
    const City* first = capital[c.province];
    EXPECT_LT(server::CityTable::distanceKm(c.latitude, c.longitude, first->latitude, first->longitude), vast ? 1200 : 800)
        << c.name;
    EXPECT_EQ(content->cities.nearest(c.latitude, c.longitude)->city, &c) << c.name;
  }
  EXPECT_EQ(counted, perProvince);
  EXPECT_EQ(content->cities.find("天门")->province, "湖北");
  EXPECT_EQ(content->cities.find("武汉市")->name, "武汉");
  EXPECT_EQ(content->cities.find("GPS定位"), nullptr);
  EXPECT_EQ(content->cities.find(""), nullptr);
}

// Bounds that real weather keeps to, for cities of each kind of climate, over the fortnight
// around a date.
TEST_F(WeatherSimulatorTest, TemperaturesArePlausibleForTheRegionAndSeason) {
  struct Case {
    const char* city;
    int month;
    int minLow, maxLow, minHigh, maxHigh;
  } cases[] = {
      {"哈尔滨", 1, -38, -12, -25, 2},   // cold north-east winter
      {"哈尔滨", 7, 12, 25, 22, 35},
      {"北京", 1, -20, 2, -10, 12},
      {"北京", 7, 17, 28, 24, 40},
      {"上海", 1, -6, 8, 0, 15},         // coastal Yangtze
      {"上海", 7, 20, 30, 25, 40},
      {"武汉", 1, -7, 8, 0, 16},
      {"武汉", 7, 20, 31, 25, 40},
      {"广州", 1, 3, 18, 12, 27},        // south
      {"广州", 7, 20, 29, 26, 38},
      {"三亚", 1, 14, 25, 20, 31},
      {"拉萨", 1, -18, 0, 0, 18},        // high plateau: cold nights, mild days
      {"拉萨", 7, 3, 16, 14, 29},
      {"昆明", 7, 10, 22, 17, 30},       // high south-west: mild summer
      {"乌鲁木齐", 1, -30, -5, -22, 3},  // dry interior
      {"那曲", 1, -35, -8, -18, 8},
  };
  for (const auto& c : cases) {
    const City& where = city(c.city);
    for (int d = -7; d <= 7; ++d) {
      SimulatedWeather w = content->weather.simulate(where, day(2026, c.month, 15) + d, 14);
      SCOPED_TRACE(std::string(c.city) + " month " + std::to_string(c.month) + " day " + std::to_string(15 + d));
      EXPECT_GE(w.today.low, c.minLow);
      EXPECT_LE(w.today.low, c.maxLow);
      EXPECT_GE(w.today.high, c.minHigh);
      EXPECT_LE(w.today.high, c.maxHigh);
    }
  }
}

TEST_F(WeatherSimulatorTest, GeographyOrdersTheSeasonalMeans) {
  auto mean = [&](const char* name, int month) {
    double sum = 0;
    for (int d = 1; d <= 28; ++d) {
      SimulatedWeather w = content->weather.simulate(city(name), day(2026, month, d), 14);
      sum += (w.today.low + w.today.high) / 2.0;
    }
    return sum / 28;
  };
  // North to south in January.
  EXPECT_LT(mean("哈尔滨", 1), mean("北京", 1));
  EXPECT_LT(mean("北京", 1), mean("武汉", 1));
  EXPECT_LT(mean("武汉", 1), mean("广州", 1));
  // The sea softens winter; altitude cools summer.
  EXPECT_GT(mean("大连", 1), mean("沈阳", 1));
  EXPECT_LT(mean("拉萨", 7), mean("成都", 7) - 6);
  // Every city is warmer in July than in January.
  for (const City& c : content->cities.cities()) {
    double jan = 0, jul = 0;
    for (int d = 1; d <= 28; ++d) {
      auto a = content->weather.simulate(c, day(2026, 1, d), 14), b = content->weather.simulate(c, day(2026, 7, d), 14);
      jan += a.today.low + a.today.high;
      jul += b.today.low + b.today.high;
    }
    EXPECT_LT(jan, jul) << c.name;
  }
}

TEST_F(WeatherSimulatorTest, EveryCityAndDayGivesAConsistentAnswer) {
  const std::set<int> snowy = {13, 17, 22, 26, 27, 28, 29, 33, 15, 11};
  const std::set<int> night = {18, 19, 20, 21, 22, 23};
  std::set<int> seen;
  for (const City& c : content->cities.cities()) {
    for (int d = day(2026, 1, 1); d < day(2027, 1, 1); d += 9) {
      SimulatedWeather w = content->weather.simulate(c, d, 9);
      SimulatedWeather tomorrow = content->weather.simulate(c, d + 1, 9);
      for (const auto& dw : {w.today, w.tomorrow}) {
        ASSERT_GE(dw.weatherId, 1) << c.name;
        ASSERT_LE(dw.weatherId, 34) << c.name;
        EXPECT_FALSE(dw.title.empty());
        EXPECT_LE(dw.low, dw.high) << c.name;
        EXPECT_GE(dw.low, -45) << c.name;
        EXPECT_LE(dw.high, 45) << c.name;
        if (snowy.count(dw.weatherId)) {
          EXPECT_LE(dw.high, 6) << c.name << " snow at " << dw.high;
        }
        if (dw.kind == server::WeatherKind::Rain) {
          EXPECT_GT(dw.high, 0) << c.name << " rain at " << dw.high;
        }
        if (dw.weatherId == 2) {
          EXPECT_GE(dw.high, 33) << c.name;
        }
        seen.insert(dw.weatherId);
      }
      EXPECT_FALSE(night.count(w.today.weatherId)) << "night icon at 09:00";
      EXPECT_GE(w.nowTemp, w.today.low);
      EXPECT_LE(w.nowTemp, w.today.high);
      // Tomorrow's forecast is the weather tomorrow brings.
      EXPECT_EQ(w.tomorrow.weatherId, tomorrow.today.weatherId) << c.name;
      EXPECT_EQ(w.tomorrow.high, tomorrow.today.high) << c.name;
    }
  }
  // The model uses the sky, rain, snow, dust and haze icons, not one or two.
  EXPECT_GE(seen.size(), 15u);
}

TEST_F(WeatherSimulatorTest, TheHourMovesTheTemperatureAndTheIconButNotTheDay) {
  const City& beijing = city("北京");
  int today = day(2026, 5, 20);
  SimulatedWeather dawn = content->weather.simulate(beijing, today, 5);
  SimulatedWeather afternoon = content->weather.simulate(beijing, today, 14);
  SimulatedWeather night = content->weather.simulate(beijing, today, 22);
  EXPECT_EQ(dawn.nowTemp, dawn.today.low);
  EXPECT_EQ(afternoon.nowTemp, afternoon.today.high);
  EXPECT_EQ(dawn.today.high, night.today.high);
  EXPECT_EQ(dawn.today.title, night.today.title);
  // Clear or cloudy skies take their night icons after dark.
  const std::map<int, int> nightOf = {{5, 18}, {2, 18}, {4, 20}, {3, 19}, {16, 21}, {24, 21}, {12, 21},
                                      {17, 22}, {26, 22}, {13, 22}, {30, 23}};
  int changed = 0;
  for (const City& c : content->cities.cities()) {
    SimulatedWeather noon = content->weather.simulate(c, today, 12), late = content->weather.simulate(c, today, 22);
    auto it = nightOf.find(noon.today.weatherId);
    EXPECT_EQ(late.today.weatherId, it == nightOf.end() ? noon.today.weatherId : it->second) << c.name;
    changed += late.today.weatherId != noon.today.weatherId;
    EXPECT_EQ(late.tomorrow.weatherId, noon.tomorrow.weatherId);
  }
  EXPECT_GT(changed, 100);
}

}  // namespace
}  // namespace tavemo::test
