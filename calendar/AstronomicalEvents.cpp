/*
 * Finds solar terms and new moons by stepping from one event to the next, with SunPosition and
 * MoonPhase giving the exact instants. Range tests use TT; the civil day comes from the instant
 * converted to UT.
 */
#include "calendar/AstronomicalEvents.h"

#include <cmath>

#include "calendar/DeltaT.h"
#include "calendar/JulianDay.h"
#include "calendar/MoonPhase.h"
#include "calendar/SunPosition.h"

namespace tavemo::calendar {

namespace {
constexpr double kDaysPerDegree = 365.2422 / 360.0;
}

int AstronomicalEvents::termIdOfLongitude(int degrees) {
  // 立春 is at 315°; each id is 15° further.
  return ((degrees - 315 + 720) % 360) / 15 + 1;
}

int AstronomicalEvents::longitudeOfTerm(int id) { return (315 + 15 * (id - 1)) % 360; }

std::vector<SolarTermEvent> AstronomicalEvents::solarTerms(double fromJde, double toJde) {
  std::vector<SolarTermEvent> events;
  double start = SunPosition::apparentLongitude(fromJde);
  // Rounds up to the next multiple of 15°: a start of 307.2° gives 315°, and 350° gives 360°,
  // which wraps to 0°. The guess then lies 7.8° or 10° ahead, turned into days at the Sun's mean
  // speed.
  int target = static_cast<int>(std::ceil(start / 15.0)) * 15 % 360;
  double guess = fromJde + std::fmod(target - start + 360.0, 360.0) * kDaysPerDegree;
  for (;;) {
    double jde = SunPosition::timeOfLongitude(target, guess);
    if (jde < fromJde) {  // the start sat exactly on a term already passed
      target = (target + 15) % 360;
      guess = jde + 15 * kDaysPerDegree;
      continue;
    }
    if (jde >= toJde) break;
    SolarTermEvent e;
    e.id = termIdOfLongitude(target);
    e.jde = jde;
    e.jdUT = DeltaT::universalTime(jde);
    e.day = JulianDay::civilDayOf(e.jdUT, kChinaStandardTimeHours);
    events.push_back(e);
    target = (target + 15) % 360;
    guess = jde + 15 * kDaysPerDegree;
  }
  return events;
}

std::vector<NewMoonEvent> AstronomicalEvents::newMoons(double fromJde, double toJde) {
  std::vector<NewMoonEvent> events;
  // Starts one lunation early, in case the one found near fromJde already lies after an earlier
  // new moon in the range.
  for (int k = MoonPhase::lunationNear(fromJde) - 1;; ++k) {
    double jde = MoonPhase::newMoon(k);
    if (jde < fromJde) continue;
    if (jde >= toJde) break;
    NewMoonEvent e;
    e.lunation = k;
    e.jde = jde;
    e.jdUT = DeltaT::universalTime(jde);
    e.day = JulianDay::civilDayOf(e.jdUT, kChinaStandardTimeHours);
    events.push_back(e);
  }
  return events;
}

}  // namespace tavemo::calendar
