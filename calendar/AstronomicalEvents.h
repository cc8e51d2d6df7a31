#pragma once
// The solar terms and new moons of a span of time, with the civil day on which each
// falls in China Standard Time (UTC+8).

#include <vector>

namespace tavemo::calendar {

constexpr double kChinaStandardTimeHours = 8.0;

struct SolarTermEvent {
  int id = 0;        // 1 = 立春 (315°) … 24 = 大寒 (300°)
  double jde = 0;    // TT
  double jdUT = 0;   // UT
  int day = 0;       // Julian day number of the China Standard Time day
};

struct NewMoonEvent {
  int lunation = 0;
  double jde = 0;
  double jdUT = 0;
  int day = 0;
};

class AstronomicalEvents {
 public:
  // Every solar term / new moon whose TT instant lies in [fromJde, toJde), in time order.
  static std::vector<SolarTermEvent> solarTerms(double fromJde, double toJde);
  static std::vector<NewMoonEvent> newMoons(double fromJde, double toJde);

  // Solar-term id of a longitude that is a multiple of 15°, and back.
  static int termIdOfLongitude(int degrees);
  static int longitudeOfTerm(int id);
  // Principal terms (中气) are the even ids, at multiples of 30°; they name the months.
  static bool isPrincipal(int id) { return id % 2 == 0; }
};

}  // namespace tavemo::calendar
