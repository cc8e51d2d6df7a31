#pragma once
// The Earth's heliocentric ecliptic longitude and radius vector from VSOP87D
// (Bretagnon & Francou 1988), truncated to the terms Meeus lists in "Astronomical
// Algorithms", Appendix III: every term of amplitude ≥ about 3·10⁻⁸ rad in longitude.

#include <cstddef>

namespace tavemo::calendar {

struct Vsop87Term {
  double amplitude;  // 10⁻⁸ rad (longitude) or 10⁻⁸ au (radius)
  double phase;      // rad
  double frequency;  // rad per Julian millennium
};

struct Vsop87Series {
  const Vsop87Term* terms;
  std::size_t count;
};

class Vsop87Earth {
 public:
  // τ = Julian millennia of TT from J2000.0. Longitude in radians (not reduced), radius in au.
  static double longitude(double tau);
  static double radius(double tau);
};

}  // namespace tavemo::calendar
