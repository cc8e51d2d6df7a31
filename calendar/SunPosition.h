#pragma once
// The Sun's apparent geocentric ecliptic longitude (true equinox of date) and the
// instants at which it reaches a given value: the solar terms.

namespace tavemo::calendar {

class SunPosition {
 public:
  // Degrees in [0, 360) at a Julian ephemeris date (TT).
  static double apparentLongitude(double jde);
  // The TT instant nearest to `guessJde` (within a few days) at which the apparent
  // longitude equals `degrees`.
  static double timeOfLongitude(double degrees, double guessJde);
};

}  // namespace tavemo::calendar
