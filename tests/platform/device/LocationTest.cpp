// The simulated location service and the reverse geocoder over the table of city centres.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/device/CityCentreTable.h"
#include "platform/device/LocationManager.h"
#include "platform/device/ReverseGeocoder.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestSupport.h"

namespace platform::device {
namespace {

// Records the callbacks of both services in the order they arrive, so a test can check what came
// and also that nothing else did. Nothing here empties the lists; a test that needs a fresh start
// clears them itself.
class Listener : public LocationManagerDelegate, public ReverseGeocoderDelegate {
 public:
  std::vector<Location> fixes;
  std::vector<int> errors;
  std::vector<Placemark> places;
  std::vector<int> geocodeErrors;
  void locationManagerDidUpdateToLocation(LocationManager&, const Location& fix, const std::optional<Location>&) override {
    fixes.push_back(fix);
  }
  void locationManagerDidFailWithError(LocationManager&, const LocationError& e) override { errors.push_back(e.code); }
  void reverseGeocoderDidFindPlacemark(ReverseGeocoder&, const Placemark& p) override { places.push_back(p); }
  void reverseGeocoderDidFailWithError(ReverseGeocoder&, const GeocodeError& e) override {
    geocodeErrors.push_back(e.code);
  }
};

class LocationTest : public ::testing::Test {
 protected:
  LocationTest() { reset(); }
  ~LocationTest() override {
    // Runs what is still queued while the listener and the environment exist: members are
    // destroyed only after this body. Without it, leftover work could run in the next test.
    RunLoop::main().runUntilIdle();
    reset();
  }
  static void reset() {
    unsetenv("TAVEMO_LOCATION");
    unsetenv("TAVEMO_LOCATION_SERVICES");
  }
  // Starting only queues the first fix or error, so callers have to run the run loop before they
  // look at the listener. The accuracy asked for here comes back as the 3000 metres of a fix.
  std::shared_ptr<LocationManager> startManager() {
    auto manager = std::make_shared<LocationManager>();
    manager->setDelegate(listener);
    manager->setDesiredAccuracy(LocationManager::kAccuracyThreeKilometers);
    manager->startUpdatingLocation();
    return manager;
  }
  // Carries one lookup to its end and returns the last placemark recorded. After a failed lookup
  // that is the one of an earlier lookup, or an empty one if there was none, so tests of failures
  // look at geocodeErrors instead.
  Placemark geocode(LocationCoordinate at) {
    auto geocoder = std::make_shared<ReverseGeocoder>(at);
    geocoder->setDelegate(listener);
    geocoder->start();
    RunLoop::main().runUntilIdle();
    return listener->places.empty() ? Placemark{} : listener->places.back();
  }
  tavemo::test::TestEnvironment env;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(LocationTest, AFixComesFromTheSettingAndFollowsItWhileUpdating) {
  LocationManager::setSimulatedPosition(LocationCoordinate{39.9042, 116.4074});
  auto manager = startManager();
  EXPECT_TRUE(listener->fixes.empty());  // never inside start: on the run loop
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(listener->fixes.size(), 1u);
  EXPECT_EQ(listener->fixes[0].coordinate, (LocationCoordinate{39.9042, 116.4074}));
  EXPECT_EQ(listener->fixes[0].horizontalAccuracy, 3000);
  EXPECT_EQ(listener->fixes[0].timestamp, env.clock().now());

  // A move while updating brings one further fix without a new start.
  LocationManager::setSimulatedPosition(LocationCoordinate{31.2304, 121.4737});
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(listener->fixes.size(), 2u);
  EXPECT_EQ(manager->location()->coordinate.latitude, 31.2304);
  // Stopped: neither a fix already on its way nor a later move arrives.
  LocationManager::setSimulatedPosition(LocationCoordinate{23.1291, 113.2644});
  // The run loop has not run since the last move, so that fix is still queued when the manager
  // stops. The next position is the later move.
  manager->stopUpdatingLocation();
  LocationManager::setSimulatedPosition(LocationCoordinate{30.5928, 114.3055});
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->fixes.size(), 2u);
  // Started again in the same place: it reports where it is once more.
  manager->startUpdatingLocation();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->fixes.size(), 3u);
}

TEST_F(LocationTest, TheEnvironmentGivesThePositionAndWithoutOneNoFixEverComes) {
  // Blanks around either number are accepted.
  setenv("TAVEMO_LOCATION", " 30.5928 , 114.3055 ", 1);
  auto manager = startManager();
  RunLoop::main().runUntilIdle();
  ASSERT_EQ(listener->fixes.size(), 1u);
  EXPECT_EQ(listener->fixes[0].coordinate, (LocationCoordinate{30.5928, 114.3055}));
  manager->stopUpdatingLocation();

  // Malformed or impossible positions count as none: a board waiting 60 seconds times out.
  for (const char* bad : {"北京", "39.9", "95,116", "39.9,116.4x", ""}) {
    // The list holds text without numbers, a lone latitude, a latitude above 90, trailing
    // characters after the longitude and an empty value.
    SCOPED_TRACE(bad);
    setenv("TAVEMO_LOCATION", bad, 1);
    listener->fixes.clear();
    auto waiting = startManager();
    bool timedOut = false;
    // The run loop's time is moved by hand: 59.9 seconds stop just short of the timer, and 0.2
    // more reach 60.1 and fire it. The callback uses local variables by reference, so it has to
    // fire before this round of the loop ends.
    RunLoop::main().performAfter(60, [&] { timedOut = waiting->location() == std::nullopt; });
    RunLoop::main().advance(59.9);
    EXPECT_FALSE(timedOut);
    RunLoop::main().advance(0.2);
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(listener->fixes.empty());
    waiting->stopUpdatingLocation();
  }
}

TEST_F(LocationTest, SwitchedOffServicesFailAtStart) {
  // With a valid position in place, only the switch can be the reason that no fix arrives.
  LocationManager::setSimulatedPosition(LocationCoordinate{39.9042, 116.4074});
  setenv("TAVEMO_LOCATION_SERVICES", "0", 1);
  EXPECT_FALSE(LocationManager::locationServicesEnabled());
  auto manager = startManager();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->errors, (std::vector<int>{kLocationErrorDenied}));
  EXPECT_TRUE(listener->fixes.empty());
  // A refused start does not leave the manager waiting, so it is started again below once the
  // services are on.
  EXPECT_FALSE(manager->isUpdating());
  LocationManager::setLocationServicesEnabled(true);  // the switch wins over the environment
  manager->startUpdatingLocation();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->fixes.size(), 1u);
}

TEST_F(LocationTest, ACoordinateIsNamedAfterTheNearestCityCentre) {
  // Beijing is listed as a city and as its own province, so both names agree. The address
  // dictionary gives the city under "City" and the province under "State".
  Placemark beijing = geocode({39.9042, 116.4074});
  EXPECT_EQ(beijing.city, "北京");
  EXPECT_EQ(beijing.province, "北京");
  EXPECT_EQ(beijing.country, "中国");
  EXPECT_EQ(beijing.addressDictionary().at("City"), "北京");
  EXPECT_EQ(beijing.addressDictionary().at("State"), "北京");

  struct Case {
    LocationCoordinate at;
    const char* province;
    const char* city;
  };
  // Distance to the listed centres decides, not administrative borders. The second point lies
  // about 0.07 degrees south and 0.09 east of the Wuhan position used in the tests above and still
  // gets that city's name.
  for (const Case& c : std::vector<Case>{
           {{23.10, 113.30}, "广东", "广州"},
           {{30.52, 114.40}, "湖北", "武汉"},  // a suburb
           {{31.24, 121.50}, "上海", "上海"},  // nearer Shanghai than Suzhou
           {{31.30, 120.60}, "江苏", "苏州"},
           {{22.28, 114.16}, "香港", "香港"},  // not Shenzhen
           {{43.80, 87.60}, "新疆", "乌鲁木齐"},
       }) {
    SCOPED_TRACE(c.city);
    Placemark p = geocode(c.at);
    EXPECT_EQ(p.province, c.province);
    EXPECT_EQ(p.city, c.city);
  }
}

TEST_F(LocationTest, PlacesFarFromEveryCentreBadCoordinatesAndABadTableFailWithoutAnAnswer) {
  geocode({30.0, 150.0});  // the Pacific
  // The first point is a valid coordinate with no centre near enough; this one has a latitude
  // beyond 90. They fail with different codes, in the order of the calls.
  geocode({95.0, 10.0});
  EXPECT_TRUE(listener->places.empty());
  EXPECT_EQ(listener->geocodeErrors, (std::vector<int>{kGeocodeErrorNoResult, kGeocodeErrorBadCoordinate}));

  // Cancelled before the answer: nothing.
  auto geocoder = std::make_shared<ReverseGeocoder>(LocationCoordinate{39.9, 116.4});
  geocoder->setDelegate(listener);
  geocoder->start();
  geocoder->cancel();
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(listener->places.empty());

  // A table that is not one: a clear error, no crash, and the next good table is read.
  auto resources = env.root() / "resources";
  // The closing brace of the outer object is missing, so the text does not parse.
  tavemo::test::writeFile(resources / "geo" / "city-centres.json", "{\"cities\": [{\"city\": \"北京\"}]");
  auto saved = AppFolders::current();
  // The current folders are shared by the process. The former ones are put back at the end so that
  // later tests find their own resources again.
  AppFolders::setCurrent(AppFolders::at(env.root(), resources));
  std::string error;
  EXPECT_EQ(CityCentreTable::shared(&error), nullptr);
  EXPECT_FALSE(error.empty());
  geocode({39.9, 116.4});
  // The two errors from the start of the test are still in the list, so only the last one is
  // looked at.
  EXPECT_EQ(listener->geocodeErrors.back(), kGeocodeErrorNoTable);
  tavemo::test::writeFile(resources / "geo" / "city-centres.json",
                          R"({"country": "中国", "cities": [{"province": "北京", "city": "北京", "lat": 39.9, "lon": 116.4}]})");
  // No placemark has been recorded up to here, so a city can only come from this lookup.
  EXPECT_EQ(geocode({39.9, 116.4}).city, "北京");
  AppFolders::setCurrent(saved);
}

TEST_F(LocationTest, TheShippedTableCoversEveryProvinceInsideChina) {
  std::string error;
  // The table is loaded from its file directly and not through shared, which the test above has
  // used with other folders.
  auto table = CityCentreTable::load(CityCentreTable::resourceFile(), &error);
  ASSERT_TRUE(table) << error;
  std::set<std::string> provinces, seen;
  for (const auto& c : table->centres()) {
    SCOPED_TRACE(c.city);
    provinces.insert(c.province);
    // The key is province and city together, so equal city names in two provinces are not taken
    // for duplicates.
    EXPECT_TRUE(seen.insert(c.province + "/" + c.city).second) << "listed twice";
    // The box also catches swapped numbers: Beijing's longitude of about 116 would be far above
    // the 54 allowed for a latitude.
    EXPECT_GE(c.coordinate.latitude, 18);
    EXPECT_LE(c.coordinate.latitude, 54);
    EXPECT_GE(c.coordinate.longitude, 73);
    EXPECT_LE(c.coordinate.longitude, 135);
    // Each centre is named after itself (no two centres share a place).
    auto match = table->nearest(c.coordinate, 1);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->centre->city, c.city);
  }
  // These 31 have to be present, but the table may hold more, such as 香港, which an earlier test
  // looks up.
  for (const char* p : {"北京", "上海", "天津", "重庆", "广东", "四川", "浙江", "贵州", "辽宁", "江苏", "福建",
                        "河北", "河南", "吉林", "黑龙江", "山东", "安徽", "广西", "海南", "内蒙古", "山西", "宁夏",
                        "甘肃", "陕西", "青海", "湖北", "湖南", "江西", "云南", "新疆", "西藏"})
    EXPECT_TRUE(provinces.count(p)) << p;
}

}  // namespace
}  // namespace platform::device
