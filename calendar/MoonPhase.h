#pragma once
// Instants of new moon (geocentric conjunction in apparent longitude) from Meeus,
// "Astronomical Algorithms", chapter 49: the mean lunation with its periodic and
// planetary corrections.

namespace tavemo::calendar {

class MoonPhase {
 public:
  // Julian ephemeris date (TT) of new moon number k; k = 0 is the new moon of 2000-01-06.
  static double newMoon(int k);
  // The number of the new moon nearest to a Julian date.
  static int lunationNear(double jde);
};

}  // namespace tavemo::calendar
