#pragma once
// The scene of each solar-term picture, drawn over its sky. White text lies over the band
// from 50 to 220 points, mostly on the left, so the busy shapes keep to the right and the top.

#include "pictures/FlatShapes.h"

namespace tavemo::pictures::art {

struct TermPalette {
  Color skyTop, skyBottom;  // the sky's gradient down to the horizon
  Color far, near;          // distant and close land
  Color ink;                // stems, branches, silhouettes
  Color accent, light;      // the motif's own colours
};

struct Scene {
  cairo_t* cr;
  const TermPalette& colors;
  Dice dice;
};

using Motif = void (*)(Scene&);

// Spring
void willowBuds(Scene& s);
void lightRain(Scene& s);
void springThunder(Scene& s);
void equinoxBlossom(Scene& s);
void mistyHills(Scene& s);
void rainOnGrain(Scene& s);
// Summer
void youngLotus(Scene& s);
void fillingWheat(Scene& s);
void ricePaddies(Scene& s);
void highSunLotus(Scene& s);
void fireflies(Scene& s);
void heatHaze(Scene& s);
// Autumn
void firstYellowLeaves(Scene& s);
void autumnClouds(Scene& s);
void dewOnGrass(Scene& s);
void balancedSky(Scene& s);
void chrysanthemums(Scene& s);
void frostMaple(Scene& s);
// Winter
void bareBranches(Scene& s);
void lightSnow(Scene& s);
void snowPines(Scene& s);
void longNight(Scene& s);
void plumInSnow(Scene& s);
void ice(Scene& s);

}  // namespace tavemo::pictures::art
