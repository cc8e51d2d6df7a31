#pragma once
// A position on the Earth (degrees, WGS 84) and a fix of the location service.

#include <optional>
#include <string_view>

#include "platform/foundation/Clock.h"

namespace platform::device {

struct LocationCoordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const LocationCoordinate&) const = default;
  // Finite, latitude within ±90, longitude within ±180.
  bool isValid() const;
  // "lat,lon" (spaces allowed around either number); nothing for anything else or out of range.
  static std::optional<LocationCoordinate> parse(std::string_view text);
  // Great-circle distance in kilometres.
  static double distanceKm(const LocationCoordinate& a, const LocationCoordinate& b);
};

struct Location {
  LocationCoordinate coordinate;
  double horizontalAccuracy = 0;  // metres
  TimePoint timestamp;
};

}  // namespace platform::device
