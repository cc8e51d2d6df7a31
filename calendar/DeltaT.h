#pragma once
// ΔT = TT − UT, the Earth's clock error against uniform time, in seconds.

namespace tavemo::calendar {

class DeltaT {
 public:
  // Espenak–Meeus polynomials (fits to the observed values up to 2005, their
  // extrapolation after it). Valid for 1860 to 2150; outside it the long-term parabola.
  static double seconds(double decimalYear);
  // Converts a Julian ephemeris date (TT) to a Julian date in UT.
  static double universalTime(double julianEphemerisDate);
};

}  // namespace tavemo::calendar
