#pragma once
// The centres of cities a coordinate is looked up in: country, province and city names with
// the centre's coordinate, read from a JSON resource (geo/city-centres.json):
//   {"country": "中国", "countryCode": "CN", "cities": [{"province", "city", "lat", "lon"}, …]}
// Entries may carry their own "country" and "countryCode".

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Location.h"

namespace platform::device {

class CityCentreTable {
 public:
  struct Centre {
    std::string country;
    std::string countryCode;
    std::string province;
    std::string city;
    LocationCoordinate coordinate;
  };
  struct Match {
    const Centre* centre = nullptr;
    double distanceKm = 0;
  };

  // Nothing (and the reason in `error`) when the file cannot be read, is not such a table, or
  // holds an entry without names or with an impossible coordinate.
  static std::shared_ptr<const CityCentreTable> load(const std::filesystem::path& file, std::string* error = nullptr);
  // The table in the current resources, read once per environment and resource folder.
  static std::shared_ptr<const CityCentreTable> shared(std::string* error = nullptr);
  static std::filesystem::path resourceFile();

  const std::vector<Centre>& centres() const { return centres_; }
  // The nearest centre no further than `maximumKm`.
  std::optional<Match> nearest(const LocationCoordinate& at, double maximumKm) const;

 private:
  std::vector<Centre> centres_;
};

}  // namespace platform::device
