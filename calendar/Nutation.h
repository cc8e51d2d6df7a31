#pragma once
// Nutation in longitude, IAU 1980 theory: the 63 terms of Meeus' Table 22.A
// (the series is complete to 0.0003″; its arguments are the Moon's and Sun's mean elements).

namespace tavemo::calendar {

class Nutation {
 public:
  // Δψ in arc seconds; T = Julian centuries of TT from J2000.0.
  static double inLongitude(double T);
};

}  // namespace tavemo::calendar
