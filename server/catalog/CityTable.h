#pragma once
// The cities of the region data with approximate centre coordinates, altitude and whether
// they lie on the coast (content/geo/cities.json): the board's weather and the reverse
// geocoder both stand on it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavemo::server {

struct City {
  std::string name;      // as the place pickers list it, e.g. "武汉"
  std::string province;  // e.g. "湖北"
  std::string pinyin;
  double latitude = 0;   // degrees north
  double longitude = 0;  // degrees east
  double altitude = 0;   // metres
  bool coastal = false;
};

class CityTable {
 public:
  // Nothing, with `error`, when the file is missing, not the expected shape, names a city
  // twice or holds a coordinate outside the region.
  static std::optional<CityTable> load(const std::filesystem::path& file, std::string& error);

  // The city of a name as the client sends it ("武汉" or "武汉市"); names are unique, so the
  // province is not needed to tell cities apart.
  const City* find(std::string_view name) const;

  struct Nearest {
    const City* city = nullptr;
    double kilometres = 0;
  };
  // The city whose centre is closest (great-circle distance); nothing for an empty table.
  std::optional<Nearest> nearest(double latitude, double longitude) const;

  const std::vector<City>& cities() const { return cities_; }

  static double distanceKm(double lat1, double lon1, double lat2, double lon2);

 private:
  std::vector<City> cities_;
};

}  // namespace tavemo::server
