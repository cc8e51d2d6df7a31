#pragma once
// Small stateless services shared across the app: the place pickers' province and city
// lists (read from the region data under resources/), the weather icon map, a few remembered
// values in the preference store, the e-mail check and some device questions.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/InsertOrderedDictionary.h"

namespace tavemo {

// Province → its cities, in the data's order.
using CityData = InsertOrderedDictionary<std::vector<std::string>>;

// The region data as loaded: the location entry, then the provinces in order.
struct RegionData {
  std::string location;                  // "GPS定位"
  std::vector<std::string> provinces;    // without the location entry
  CityData cities;                       // every province and the location entry
};

class TavemoUtils {
 public:
  static constexpr const char* kLocationEntry = "GPS定位";
  static constexpr const char* kPreviousCityKey = "previoususerlocationcity";
  static constexpr const char* kPreviousProvinceKey = "previoususerlocationprovince";
  static constexpr const char* kPreviousBackgroundKey = "previousbackground";
  static constexpr const char* kUpdateGuideKey = "updateuserguide";

  // Reads and checks a region file: every province named once with at least one city, the
  // location entry present. Nothing, with the reason in `error`, when the file is unusable.
  static std::shared_ptr<const RegionData> loadRegionData(const std::string& path, std::string* error = nullptr);
  // The region data of the app's resources (loaded once per resource folder); empty lists
  // when the resource cannot be read.
  static std::shared_ptr<const RegionData> regionData();

  static std::vector<std::string> getProvinceList(bool includeLocation);
  static CityData getCityData();
  // The cities of one province entry; empty for a name the data does not have.
  static std::vector<std::string> citiesOfProvince(const std::string& province);

  // Weather id as decimal text → icon file name.
  static const std::map<std::string, std::string>& getWeatherPNGIDMapping();

  static void persistCurrentCity(const std::string& city, const std::string& province);
  // {"city", "province"} when both have been stored.
  static std::optional<std::map<std::string, std::string>> getPreviousLocationInfo();
  static std::optional<std::string> getPreviousYJBoardBackground();
  static bool persistYJBBackground(const std::string& fileName);
  static bool isNeedToShowUpdateGuide();
  static bool persistNoNeedUpdateGuide();

  static bool validateEmailFormat(const std::string& text);

  static bool isRetinaScreen();
  static std::string switchIphoneRetinaImgURL(const std::string& url);
  static bool ifHasWifiConnection();
  static double getDeviceVersion();
};

}  // namespace tavemo
