/*
 * Loads the city list and answers two questions from it: which city has a given name, and which
 * lies closest to a point. load checks every row and returns either a complete table or an error,
 * so lookups need no checks of their own. Both lookups walk the rows in file order and return
 * pointers into the table, valid only while it lives.
 */
#include "server/catalog/CityTable.h"

#include <cmath>
#include <set>

#include "common/Json.h"
#include "server/catalog/ContentFile.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// The suffix is cut only if something remains, so a text that is just the suffix stays whole. The
// result views the caller's bytes and must not outlive them.
std::string_view withoutSuffix(std::string_view text, std::string_view suffix) {
  if (text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
    text.remove_suffix(suffix.size());
  return text;
}

}  // namespace

std::optional<CityTable> CityTable::load(const fs::path& file, std::string& error) {
  auto text = readContentFile(file);
  if (!text) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  auto json = parseJson(*text);
  const Json* rows = json ? objectForKeyNotNull(*json, "cities") : nullptr;
  if (!rows || !rows->is_array() || rows->empty()) {
    error = file.string() + ": no \"cities\" list";
    return std::nullopt;
  }
  CityTable table;
  std::set<std::string> names;
  for (const Json& row : *rows) {
    // The array and size tests come first, as the indexing after them relies on seven elements.
    bool shaped = row.is_array() && row.size() == 7 && row[0].is_string() && row[1].is_string() &&
                  row[2].is_string() && row[3].is_number() && row[4].is_number() && row[5].is_number() &&
                  row[6].is_number_integer();
    if (!shaped) {
      error = file.string() + ": a row is not [name, province, pinyin, lat, lon, altitude, coastal]: " + jsonText(row);
      return std::nullopt;
    }
    // The values follow the order of City's fields, so reordering the struct would swap them; any
    // non-zero last number means coastal.
    City city{row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::string>(),
              row[3].get<double>(),      row[4].get<double>(),      row[5].get<double>(),
              row[6].get<int>() != 0};
    // The region spans roughly 18–54 °N and 73–135 °E.
    if (city.name.empty() || city.province.empty() || city.latitude < 17 || city.latitude > 54 ||
        city.longitude < 73 || city.longitude > 136 || city.altitude < -200 || city.altitude > 5500) {
      error = file.string() + ": implausible row " + jsonText(row);
      return std::nullopt;
    }
    // find compares names alone, so a second city of the same name could never be reached by it.
    if (!names.insert(city.name).second) {
      error = file.string() + ": " + city.name + " is listed twice";
      return std::nullopt;
    }
    table.cities_.push_back(std::move(city));
  }
  return table;
}

// Only the name asked for is shortened, never the listed one. The full form is compared too, so a
// city listed with the suffix is still found.
const City* CityTable::find(std::string_view name) const {
  std::string_view shortName = withoutSuffix(name, "市");
  for (const City& city : cities_)
    if (city.name == name || city.name == shortName) return &city;
  return nullptr;
}

// The haversine formula, in degrees in and kilometres out. One degree of latitude along a meridian
// gives 2 × 6371 × 0.0087266, about 111.2 km.
double CityTable::distanceKm(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRadius = 6371.0;
  constexpr double kDegree = M_PI / 180.0;
  double dLat = (lat2 - lat1) * kDegree;
  double dLon = (lon2 - lon1) * kDegree;
  double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root slightly above 1 for opposite points, where asin would return NaN.
  return 2 * kRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

// There is no distance limit, so a faraway point still gets a city and the caller has to judge by
// `kilometres`. On a tie the earlier row wins.
std::optional<CityTable::Nearest> CityTable::nearest(double latitude, double longitude) const {
  std::optional<Nearest> best;
  for (const City& city : cities_) {
    double km = distanceKm(latitude, longitude, city.latitude, city.longitude);
    if (!best || km < best->kilometres) best = Nearest{&city, km};
  }
  return best;
}

}  // namespace tavemo::server
