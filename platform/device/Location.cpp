/*
 * Checks and parses coordinates and measures the distance between them on a spherical Earth. parse
 * hands both halves of the text to number and then applies isValid, so what it returns is always
 * in range.
 */
#include "platform/device/Location.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace platform::device {

namespace {
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kPi = 3.14159265358979323846;

std::optional<double> number(std::string_view text) {
  std::string s(text);
  std::size_t a = s.find_first_not_of(" \t");
  std::size_t b = s.find_last_not_of(" \t");
  if (a == std::string::npos) return std::nullopt;
  s = s.substr(a, b - a + 1);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so the whole text must be consumed: "12x"
  // is refused, and so is "116.4,5" after a second comma.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

bool LocationCoordinate::isValid() const {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90 && std::abs(longitude) <= 180;
}

std::optional<LocationCoordinate> LocationCoordinate::parse(std::string_view text) {
  std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto lat = number(text.substr(0, comma));
  auto lon = number(text.substr(comma + 1));
  if (!lat || !lon) return std::nullopt;
  LocationCoordinate c{*lat, *lon};
  if (!c.isValid()) return std::nullopt;
  return c;
}

double LocationCoordinate::distanceKm(const LocationCoordinate& a, const LocationCoordinate& b) {
  auto rad = [](double d) { return d * kPi / 180; };
  double dLat = rad(b.latitude - a.latitude), dLon = rad(b.longitude - a.longitude);
  // This is the haversine formula. Longitudes need no wrapping: 179 and -179 differ by 358
  // degrees, yet the squared sine gives the same as for 2 degrees, about 222 km on the equator.
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(rad(a.latitude)) * std::cos(rad(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Rounding can lift the root slightly above 1 for opposite points, where asin would return NaN.
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace platform::device
