/*
 * Computes the instant of a numbered new moon by starting from the mean lunation and adding two
 * tables of sine corrections, all in days. lunationNear goes the other way, from a date to a
 * number, using only the mean length. Both share the same epoch and mean month, so changing either
 * constant affects the numbering as well as the instants.
 */
#include "calendar/MoonPhase.h"

#include <cmath>
#include <numbers>

namespace tavemo::calendar {

namespace {

constexpr double kSynodicMonth = 29.530588861;
constexpr double kFirstNewMoon = 2451550.09766;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// One periodic term: coefficient (days), power of E, and multiples of M, M′, F, Ω.
struct PhaseTerm {
  double days;
  int ePower;
  signed char m, mp, f, om;
};

// Each row adds days × E^ePower × sin(m·M + mp·M′ + f·F + om·Ω). The first row, for example, is
// -0.40720 × sin(M′), a shift of up to about 9.8 hours.
constexpr PhaseTerm kNewMoonTerms[] = {
    {-0.40720, 0, 0, 1, 0, 0},  {0.17241, 1, 1, 0, 0, 0},   {0.01608, 0, 0, 2, 0, 0},
    {0.01039, 0, 0, 0, 2, 0},   {0.00739, 1, -1, 1, 0, 0},  {-0.00514, 1, 1, 1, 0, 0},
    {0.00208, 2, 2, 0, 0, 0},   {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {0.00056, 1, 1, 2, 0, 0},   {-0.00042, 0, 0, 3, 0, 0},  {0.00042, 1, 1, 0, 2, 0},
    {0.00038, 1, 1, 0, -2, 0},  {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0},  {0.00004, 0, 0, 2, -2, 0},  {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 0, 1, 1, -2, 0},  {0.00003, 0, 0, 2, 2, 0},   {-0.00003, 0, 1, 1, 2, 0},
    {0.00003, 0, -1, 1, 2, 0},  {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {0.00002, 0, 0, 4, 0, 0},
};

// Planetary arguments: coefficient (days), angle at k = 0 and per lunation (degrees).
struct PlanetaryTerm {
  double days;
  double base;
  double perLunation;
};

// Row order matters here: newMoon applies its extra T2 correction to the first row only.
constexpr PlanetaryTerm kPlanetaryTerms[] = {
    {0.000325, 299.77, 0.107408}, {0.000165, 251.88, 0.016321}, {0.000164, 251.83, 26.651886},
    {0.000126, 349.42, 36.412478}, {0.000110, 84.66, 18.206239}, {0.000062, 141.74, 53.303771},
    {0.000060, 207.14, 2.453732},  {0.000056, 154.84, 7.306860}, {0.000047, 34.52, 27.261239},
    {0.000042, 207.19, 0.121824},  {0.000040, 291.34, 1.844379}, {0.000037, 161.72, 24.198154},
    {0.000035, 239.56, 25.513099}, {0.000023, 331.55, 3.592518},
};

}  // namespace

double MoonPhase::newMoon(int lunation) {
  double k = lunation;
  // Turns the lunation count into Julian centuries, at 1236.85 lunations per century.
  double T = k / 1236.85;
  double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  double jde = kFirstNewMoon + kSynodicMonth * k + 0.00015437 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
  // Eccentricity of the Earth's orbit, which scales the terms in the Sun's anomaly.
  double E = 1 - 0.002516 * T - 0.0000074 * T2;
  // The angles grow far beyond a full turn for large k, which is harmless because they are only
  // used inside sines.
  double M = radians(2.5534 + 29.10535670 * k - 0.0000014 * T2 - 0.00000011 * T3);
  double Mp = radians(201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4);
  double F = radians(160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4);
  double Om = radians(124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3);
  for (const PhaseTerm& t : kNewMoonTerms) {
    double factor = t.ePower == 0 ? 1.0 : (t.ePower == 1 ? E : E * E);
    jde += t.days * factor * std::sin(t.m * M + t.mp * Mp + t.f * F + t.om * Om);
  }
  bool first = true;
  for (const PlanetaryTerm& p : kPlanetaryTerms) {
    double angle = p.base + p.perLunation * k;
    if (first) angle -= 0.009173 * T2;  // A1 alone has a secular term
    first = false;
    jde += p.days * std::sin(radians(angle));
  }
  return jde;
}

// Rounds to the nearest mean new moon; the true instant can lie some hours to either side. For
// 2451580.0 the quotient is about 1.01, which gives lunation 1.
int MoonPhase::lunationNear(double jde) {
  return static_cast<int>(std::lround((jde - kFirstNewMoon) / kSynodicMonth));
}

}  // namespace tavemo::calendar
