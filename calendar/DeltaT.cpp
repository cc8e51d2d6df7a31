/*
 * Estimates ΔT for a decimal year with a separate polynomial for each span of years, and uses it
 * to turn a TT instant into UT. Each branch measures t from its own base year, so coefficients
 * cannot be moved between branches.
 */
#include "calendar/DeltaT.h"

#include "calendar/JulianDay.h"

namespace tavemo::calendar {

double DeltaT::seconds(double y) {
  if (y >= 1860 && y < 1900) {
    double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * t * t * t * t +
           t * t * t * t * t / 233174;
  }
  if (y >= 1900 && y < 1920) {
    double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
  }
  if (y >= 1920 && y < 1941) {
    double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y >= 1941 && y < 1961) {
    // The base year lies inside the span, so t is negative before 1950.
    double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
  }
  if (y >= 1961 && y < 1986) {
    double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  if (y >= 1986 && y < 2005) {
    double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t +
           0.00002373599 * t * t * t * t * t;
  }
  if (y >= 2005 && y < 2050) {
    double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  // Reached for years before 1860 and from 2050 on. The extra term below shrinks to zero at 2150,
  // where the plain parabola takes over; at 2050 it gives 149.28 - 56.28 = 93.0 seconds, which
  // meets the branch above.
  double u = (y - 1820) / 100;
  if (y >= 2050 && y < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - y);
  return -20 + 32 * u * u;
}

double DeltaT::universalTime(double jde) {
  // ΔT changes by well under a second per year, so evaluating it at the TT instant is exact enough.
  return jde - seconds(JulianDay::decimalYear(jde)) / 86400.0;
}

}  // namespace tavemo::calendar
