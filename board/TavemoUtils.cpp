/*
 * Serves region lists, weather icon names, remembered preferences and a few device questions
 * through static methods. The picker methods go through regionData, which loads and checks the
 * region file on first use and then shares one immutable object under a mutex. Loading is all or
 * nothing, so the pickers see either a fully checked set or empty lists. The preference methods
 * treat an empty stored text as if nothing had been stored.
 */
#include "board/TavemoUtils.h"

#include <mutex>
#include <set>
#include <system_error>

#include "common/EmailFormat.h"
#include "common/Json.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/UserDefaults.h"

namespace tavemo {

namespace {

// Returns null so that each check in loadRegionData can report and leave in one statement; `error`
// may be null when the caller does not want the reason.
std::shared_ptr<const RegionData> fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

// The regions of the resources they were read from.
struct RegionCache {
  // Guards both fields below, which change together: `data` is valid only for the path in
  // `loadedFrom`.
  std::mutex mutex;
  std::string loadedFrom;
  std::shared_ptr<const RegionData> data;
};

std::optional<std::string> nonEmpty(const std::optional<std::string>& value) {
  if (value && !value->empty()) return value;
  return std::nullopt;
}

}  // namespace

// The result is built in a local object and handed out after the last check, so a bad entry late
// in the file discards the provinces read before it.
std::shared_ptr<const RegionData> TavemoUtils::loadRegionData(const std::string& path, std::string* error) {
  std::error_code ec;
  auto text = platform::FileSystem::current().read(path, platform::kResourceFileLimit, ec);
  if (!text) return fail(error, "cannot read " + path);
  auto doc = parseJson(*text);
  if (!doc || !doc->is_object()) return fail(error, path + " is not a JSON object");
  auto data = std::make_shared<RegionData>();
  data->location = stringForKey(*doc, "location");
  if (data->location.empty()) return fail(error, path + " has no location entry");
  const Json* provinces = objectForKeyNotNull(*doc, "provinces");
  if (!provinces || !provinces->is_array() || provinces->empty()) return fail(error, path + " has no provinces");
  // The location entry is its own single city, so citiesOfProvince answers a one-item list for it.
  // It goes into `cities` but not into `provinces`, which lets getProvinceList add it on request.
  data->cities.setObject({data->location}, data->location);
  for (const auto& entry : *provinces) {
    // An entry that is no object gets an empty name and is refused on the next line, so the lookup
    // of "cities" below works on an object.
    std::string name = entry.is_object() ? stringForKey(entry, "name") : "";
    if (name.empty()) return fail(error, "a province without a name");
    // Each province is added to `cities` at the end of its round, so this lookup finds the names
    // of the earlier rounds.
    if (name == data->location || data->cities.objectForKey(name)) return fail(error, name + " is listed twice");
    const Json* list = objectForKeyNotNull(entry, "cities");
    if (!list || !list->is_array() || list->empty()) return fail(error, name + " has no cities");
    std::vector<std::string> cities;
    // Made anew for each province: two provinces may share a city name, but one province may not
    // repeat it.
    std::set<std::string> seen;
    for (const auto& city : *list) {
      if (!city.is_string() || city.get<std::string>().empty()) return fail(error, name + " has an empty city");
      if (!seen.insert(city.get<std::string>()).second) return fail(error, name + " lists a city twice");
      cities.push_back(city.get<std::string>());
    }
    data->provinces.push_back(name);
    data->cities.setObject(std::move(cities), name);
  }
  return data;
}

std::shared_ptr<const RegionData> TavemoUtils::regionData() {
  auto cache = platform::Environment::current().object<RegionCache>();
  // Held during the load too, so threads arriving together wait for one read instead of each
  // parsing the file.
  std::lock_guard<std::mutex> lock(cache->mutex);
  std::string file = (platform::AppFolders::current().resources / "regions" / "regions.json").string();
  // The path is compared as well, so a changed resources folder leads to a new load rather than
  // the old regions.
  if (cache->data && cache->loadedFrom == file) return cache->data;
  // A failed load is tried again next time; meanwhile the pickers show empty lists.
  if (auto loaded = loadRegionData(file)) {
    cache->data = loaded;
    cache->loadedFrom = file;
    return cache->data;
  }
  // One empty object is shared by the failed loads and kept out of the cache, so it never passes
  // for loaded data.
  static const auto empty = std::make_shared<const RegionData>();
  return empty;
}

std::vector<std::string> TavemoUtils::getProvinceList(bool includeLocation) {
  auto data = regionData();
  std::vector<std::string> list;
  // After a failed load the location text is empty, and the entry is left out even when the caller
  // asked for it.
  if (includeLocation && !data->location.empty()) list.push_back(data->location);
  list.insert(list.end(), data->provinces.begin(), data->provinces.end());
  return list;
}

CityData TavemoUtils::getCityData() { return regionData()->cities; }

std::vector<std::string> TavemoUtils::citiesOfProvince(const std::string& province) {
  const auto* cities = regionData()->cities.objectForKey(province);
  return cities ? *cities : std::vector<std::string>{};
}

const std::map<std::string, std::string>& TavemoUtils::getWeatherPNGIDMapping() {
  // Built once on the first call; C++ makes the initialization of a local static thread-safe, and
  // the returned reference stays valid until static objects are destroyed at exit.
  static const std::map<std::string, std::string> map = [] {
    static const char* const icons[] = {
        "Cloudy.png",          "Day_HotSunny.png",       "Day_MostlyCloudy.png",  "Day_PartlyCloudy.png",
        "Day_Sunny.png",       "Dust.png",               "Fog.png",               "Frigid.png",
        "Hail.png",            "Haze.png",               "HeavyRain_Icy.png",     "HeavyRain.png",
        "HeavySnow.png",       "Lightning.png",          "LightRain_Icy.png",     "LightRain.png",
        "LightSnow.png",       "Night_ClearFair.png",    "Night_MostlyCloudy.png", "Night_PartlyCloudy.png",
        "Night_Rainy.png",     "Night_Snowy.png",        "Night_Thunderstorms.png", "Rain.png",
        "Smoke.png",           "Snow.png",               "Snowflakes.png",        "SnowRain_IcyMix.png",
        "SnowRain_Mix.png",    "Thunderstorms.png",      "Tornado.png",           "Windy_Rain.png",
        "Windy_Snowy.png",     "Windy.png",
    };
    std::map<std::string, std::string> m;
    // The position in the list is the id, counted from 1: "1" is Cloudy.png, "5" is Day_Sunny.png
    // and "34" is Windy.png. Inserting or reordering a name shifts the ids after it, so new icons
    // belong at the end.
    int id = 1;
    for (const char* icon : icons) m[std::to_string(id++)] = icon;
    return m;
  }();
  return map;
}

void TavemoUtils::persistCurrentCity(const std::string& city, const std::string& province) {
  auto defaults = platform::UserDefaults::standard();
  // An empty city or province leaves the stored value as it was instead of clearing it.
  if (!city.empty()) defaults->setString(city, kPreviousCityKey);
  if (!province.empty()) defaults->setString(province, kPreviousProvinceKey);
}

std::optional<std::map<std::string, std::string>> TavemoUtils::getPreviousLocationInfo() {
  auto defaults = platform::UserDefaults::standard();
  auto city = nonEmpty(defaults->stringForKey(kPreviousCityKey));
  auto province = nonEmpty(defaults->stringForKey(kPreviousProvinceKey));
  // One half alone is not a usable place, so it answers the same as nothing stored.
  if (!city || !province) return std::nullopt;
  return std::map<std::string, std::string>{{"city", *city}, {"province", *province}};
}

std::optional<std::string> TavemoUtils::getPreviousYJBoardBackground() {
  return nonEmpty(platform::UserDefaults::standard()->stringForKey(kPreviousBackgroundKey));
}

bool TavemoUtils::persistYJBBackground(const std::string& fileName) {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(fileName, kPreviousBackgroundKey);
  // The result of synchronize is what the caller gets as success.
  return defaults->synchronize();
}

bool TavemoUtils::isNeedToShowUpdateGuide() {
  // Whatever non-empty text is stored counts as seen; persistNoNeedUpdateGuide happens to write
  // "1".
  return !nonEmpty(platform::UserDefaults::standard()->stringForKey(kUpdateGuideKey));
}

bool TavemoUtils::persistNoNeedUpdateGuide() {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString("1", kUpdateGuideKey);
  return defaults->synchronize();
}

bool TavemoUtils::validateEmailFormat(const std::string& text) { return isEmailFormat(text); }

bool TavemoUtils::isRetinaScreen() { return platform::DeviceInfo::current().isDoubleDensity(); }

std::string TavemoUtils::switchIphoneRetinaImgURL(const std::string& url) {
  if (url.empty() || !isRetinaScreen()) return url;
  // The last path component only: a dot in the host or a folder is not an extension.
  std::size_t slash = url.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string last = url.substr(start);
  std::size_t dot = last.rfind('.');
  std::string name = dot == std::string::npos ? last : last.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : last.substr(dot + 1);
  return url.substr(0, start) + name + "@2x." + extension;
}

bool TavemoUtils::ifHasWifiConnection() { return platform::Reachability::isWiFiAvailable(); }

double TavemoUtils::getDeviceVersion() { return platform::DeviceInfo::current().systemVersionNumber(); }

}  // namespace tavemo
