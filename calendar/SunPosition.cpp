#include "calendar/SunPosition.h"

#include <cmath>
#include <numbers>

#include "calendar/Nutation.h"
#include "calendar/Vsop87Earth.h"

namespace tavemo::calendar {

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// Mean motion of the Sun, days per degree; Newton steps with it converge in three rounds.
constexpr double kDaysPerDegree = 365.2422 / 360.0;

double reduced(double degrees) {
  double r = std::fmod(degrees, 360.0);
  return r < 0 ? r + 360.0 : r;
}

// Difference a − b folded into [−180, 180).
double angleBetween(double a, double b) {
  double d = std::fmod(a - b + 180.0, 360.0);
  if (d < 0) d += 360.0;
  return d - 180.0;
}

}  // namespace

double SunPosition::apparentLongitude(double jde) {
  double tau = (jde - kJ2000) / 365250.0;
  double T = tau * 10.0;
  // Geocentric = heliocentric Earth + 180°.
  double geometric = Vsop87Earth::longitude(tau) * kDegreesPerRadian + 180.0;
  // VSOP87's dynamical equinox to the FK5 system, and the IAU 2000 correction of the
  // precession rate (the equinox of date in VSOP87D moves at the older IAU 1976 rate).
  double fk5 = -0.09033 / 3600.0;
  double precessionRate = -0.29965 * T / 3600.0;
  double nutation = Nutation::inLongitude(T) / 3600.0;
  // Annual aberration, which for the Sun includes the light time.
  double aberration = -20.4898 / 3600.0 / Vsop87Earth::radius(tau);
  return reduced(geometric + fk5 + precessionRate + nutation + aberration);
}

double SunPosition::timeOfLongitude(double degrees, double guessJde) {
  double jde = guessJde;
  for (int round = 0; round < 20; ++round) {
    double step = angleBetween(degrees, apparentLongitude(jde)) * kDaysPerDegree;
    jde += step;
    if (std::fabs(step) < 1e-7) break;  // 0.01 s
  }
  return jde;
}

}  // namespace tavemo::calendar
