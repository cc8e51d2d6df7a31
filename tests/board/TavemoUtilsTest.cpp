// The shared utilities: region data as shipped, the weather map, remembered values, the
// e-mail check and the double-density URL rewrite.

#include "board/TavemoUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

class TavemoUtilsTest : public ::testing::Test {
 protected:
  // Changes the scale in a copy of the current device info, leaving the other fields as they were.
  void setScale(double scale) {
    auto info = platform::DeviceInfo::current();
    info.screenScale = scale;
    platform::DeviceInfo::setCurrent(info);
  }
  test::TestEnvironment env_;
};

TEST_F(TavemoUtilsTest, RegionDataHasEveryProvinceAndCityInOrder) {
  auto without = TavemoUtils::getProvinceList(false);
  auto with = TavemoUtils::getProvinceList(true);
  ASSERT_EQ(without.size(), 31u);
  ASSERT_EQ(with.size(), 32u);
  EXPECT_EQ(without.front(), "北京");
  EXPECT_EQ(without.back(), "西藏");
  EXPECT_EQ(with.front(), "GPS定位");
  // The location entry is put in front of the same 31 provinces and does not disturb their order.
  EXPECT_EQ(std::vector<std::string>(with.begin() + 1, with.end()), without);

  CityData cities = TavemoUtils::getCityData();
  EXPECT_EQ(cities.count(), 32u);
  std::size_t total = 0;
  for (const auto& province : with) {
    const auto* list = cities.objectForKey(province);
    // Looking up each listed name ties the two lists together. It has to stop on a null, because
    // the next line reads through the pointer.
    ASSERT_NE(list, nullptr) << province;
    total += list->size();
  }
  // The total includes the location entry's single item, which leaves 343 cities for the
  // provinces.
  EXPECT_EQ(total, 344u);
  EXPECT_EQ(*cities.objectForKey("GPS定位"), std::vector<std::string>{"GPS定位"});
  auto hubei = TavemoUtils::citiesOfProvince("湖北");
  ASSERT_EQ(hubei.size(), 17u);
  // Indexes in the middle of a list are checked as well, since a count alone would not reveal a
  // changed order.
  EXPECT_EQ(hubei[15], "天门");
  EXPECT_EQ(hubei.front(), "武汉");
  EXPECT_EQ(TavemoUtils::citiesOfProvince("青海")[4], "海南州");
  // A name without an entry gives an empty list instead of an error.
  EXPECT_TRUE(TavemoUtils::citiesOfProvince("台湾").empty());
}

TEST_F(TavemoUtilsTest, ABrokenRegionFileIsRefusedWithItsReason) {
  // Each file breaks one rule: the top level is an object, the location entry is present, a
  // province has at least one city, province names are unique, and a city is not null. One breach
  // refuses the whole file.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"not json", "not a JSON object"},
      {R"({"provinces": [{"name": "北京", "cities": ["北京"]}]})", "no location entry"},
      {R"({"location": "GPS定位", "provinces": [{"name": "北京", "cities": []}]})", "北京 has no cities"},
      {R"({"location": "GPS定位", "provinces": [{"name": "北京", "cities": ["北京"]}, {"name": "北京", "cities": ["北京"]}]})",
       "北京 is listed twice"},
      {R"({"location": "GPS定位", "provinces": [{"name": "海南", "cities": ["海口", null]}]})", "海南 has an empty city"},
  };
  for (const auto& c : cases) {
    auto file = env_.root() / "regions.json";
    test::writeFile(file, c.text);
    std::string error;
    EXPECT_EQ(TavemoUtils::loadRegionData(file.string(), &error), nullptr) << c.text;
    // The reason is looked for inside the message, so the text around it may vary.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(TavemoUtils::loadRegionData((env_.root() / "missing.json").string(), &error), nullptr);
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST_F(TavemoUtilsTest, WeatherIdsOneToThirtyFourHaveIconsThatShip) {
  const auto& map = TavemoUtils::getWeatherPNGIDMapping();
  EXPECT_EQ(map.size(), 34u);
  EXPECT_EQ(map.at("1"), "Cloudy.png");
  EXPECT_EQ(map.at("18"), "Night_ClearFair.png");
  EXPECT_EQ(map.at("34"), "Windy.png");
  EXPECT_EQ(map.count("0"), 0u);
  EXPECT_EQ(map.count("35"), 0u);
  auto images = platform::AppFolders::current().resources / "images";
  for (const auto& [id, icon] : map) {
    EXPECT_TRUE(std::filesystem::exists(images / icon)) << icon;
    EXPECT_TRUE(std::filesystem::exists(images / (icon.substr(0, icon.size() - 4) + "@2x.png"))) << icon;
  }
}

TEST_F(TavemoUtilsTest, RememberedLocationBackgroundAndGuide) {
  EXPECT_EQ(TavemoUtils::getPreviousLocationInfo(), std::nullopt);
  // An empty argument leaves the stored value alone, and nothing is returned until both parts are
  // known. So the city saved here turns up after the province is saved by the second call.
  TavemoUtils::persistCurrentCity("武汉", "");
  EXPECT_EQ(TavemoUtils::getPreviousLocationInfo(), std::nullopt);
  TavemoUtils::persistCurrentCity("", "湖北");
  auto both = TavemoUtils::getPreviousLocationInfo();
  ASSERT_TRUE(both);
  EXPECT_EQ((*both)["city"], "武汉");
  EXPECT_EQ((*both)["province"], "湖北");
  // City and province are stored independently: this replaces the city, and 湖北 stays.
  TavemoUtils::persistCurrentCity("杭州", "");
  EXPECT_EQ((*TavemoUtils::getPreviousLocationInfo())["province"], "湖北");
  EXPECT_EQ((*TavemoUtils::getPreviousLocationInfo())["city"], "杭州");

  EXPECT_EQ(TavemoUtils::getPreviousYJBoardBackground(), std::nullopt);
  EXPECT_TRUE(TavemoUtils::persistYJBBackground("bg_3.jpg"));
  EXPECT_EQ(TavemoUtils::getPreviousYJBoardBackground(), "bg_3.jpg");

  // With nothing stored the guide is due, and persisting the flag turns it off.
  EXPECT_TRUE(TavemoUtils::isNeedToShowUpdateGuide());
  EXPECT_TRUE(TavemoUtils::persistNoNeedUpdateGuide());
  EXPECT_FALSE(TavemoUtils::isNeedToShowUpdateGuide());
  // Both reached the disk: a fresh store reads them back.
  env_.restart();
  EXPECT_FALSE(TavemoUtils::isNeedToShowUpdateGuide());
  EXPECT_EQ(TavemoUtils::getPreviousYJBoardBackground(), "bg_3.jpg");
}

TEST_F(TavemoUtilsTest, EmailCheck) {
  // The last part of the domain needs two to four letters: "INFO" passes, while "c" and "comcn"
  // fail. Upper case is accepted, and a space at either end is enough to fail because the whole
  // text has to match.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"me@example.com", true},       {"a.b_c%d+e-f@mail-1.example.cn", true},
      {"X9@Host.INFO", true},         {"me@example", false},
      {"me@example.c", false},        {"me@example.comcn", false},
      {" me@example.com", false},     {"me@example.com ", false},
      {"me@@example.com", false},     {"@example.com", false},
      {"me@exa mple.com", false},     {"", false},
      {"妈妈@example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TavemoUtils::validateEmailFormat(c.text), c.valid) << c.text;
}

TEST(TavemoUtilsEmailTest, EmailFormatMatchesTheWholeText) {
  // Runs without the fixture, so the check needs no environment. "museum" has six letters and is
  // over the limit of four.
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

TEST_F(TavemoUtilsTest, RetinaUrlRewriteOnlyOnDoubleDensity) {
  // On single density the address comes back unchanged.
  setScale(1);
  EXPECT_FALSE(TavemoUtils::isRetinaScreen());
  EXPECT_EQ(TavemoUtils::switchIphoneRetinaImgURL("http://img.example.com/s/cover.png"),
            "http://img.example.com/s/cover.png");
  setScale(2);
  EXPECT_TRUE(TavemoUtils::isRetinaScreen());
  EXPECT_EQ(TavemoUtils::switchIphoneRetinaImgURL("http://img.example.com/s/cover.png"),
            "http://img.example.com/s/cover@2x.png");
  // The dot in the folder "s.v2" is not taken for the start of an extension. The extension is
  // empty here, and the dot is still written after the mark.
  EXPECT_EQ(TavemoUtils::switchIphoneRetinaImgURL("http://img.example.com/s.v2/cover"),
            "http://img.example.com/s.v2/cover@2x.");
  EXPECT_EQ(TavemoUtils::switchIphoneRetinaImgURL(""), "");
}

TEST_F(TavemoUtilsTest, DeviceVersionIsANumber) {
  auto info = platform::DeviceInfo::current();
  info.systemVersion = "4.3.1";
  platform::DeviceInfo::setCurrent(info);
  // The first two parts form the number, and the third part of "4.3.1" is dropped.
  EXPECT_DOUBLE_EQ(TavemoUtils::getDeviceVersion(), 4.3);
}

}  // namespace
}  // namespace tavemo
