#pragma once
// The board backgrounds of the 24 solar terms: one flat illustration per term.

#include <cairo.h>

#include "calendar/SolarTermNames.h"

namespace tavemo::pictures::art {

using calendar::kSolarTermCount;
constexpr int kSolarTermSide = 320;  // points; the @2x picture is drawn at twice the scale

// Paints the picture of solar term `id` (1 … 24) over 320 × 320 points of `cr`.
// False for an id outside the table.
bool paintSolarTerm(cairo_t* cr, int id);

}  // namespace tavemo::pictures::art
