/*
 * Gives the drawings one shared set of colours as inline functions, so a shade changed here
 * changes wherever it is called. Only night is given an explicit alpha, so what lies beneath it
 * shows through.
 */
#pragma once
// The colours of the generated artwork: the app's green and calm neutrals.

#include "platform/geometry/Geometry.h"

namespace tavemo::pictures::palette {

using platform::geometry::Color;

inline Color green() { return Color::rgb(137, 173, 50); }
inline Color greenDark() { return Color::rgb(108, 142, 36); }
inline Color greenDeeper() { return Color::rgb(84, 114, 26); }
inline Color greenLight() { return Color::rgb(163, 196, 84); }
inline Color greenPale() { return Color::rgb(226, 236, 200); }
inline Color ink() { return Color::rgb(62, 72, 48); }
inline Color inkSoft() { return Color::rgb(130, 132, 120); }
inline Color paper() { return Color::rgb(247, 244, 235); }
inline Color linen() { return Color::rgb(237, 236, 229); }
inline Color linenDark() { return Color::rgb(229, 228, 219); }
inline Color night() { return Color::rgb(24, 26, 22, 0.86); }
inline Color red() { return Color::rgb(200, 84, 64); }
inline Color white() { return Color::white(); }

// One soft colour per constitution type A … I, for decorations.
inline Color constitution(int index) {
  // The first entry equals green() but is written out separately, so changing one does not change
  // the other.
  static const Color colors[] = {
      Color::rgb(137, 173, 50), Color::rgb(232, 184, 72), Color::rgb(222, 122, 64),
      Color::rgb(205, 86, 86),  Color::rgb(150, 130, 98), Color::rgb(214, 160, 48),
      Color::rgb(150, 88, 140), Color::rgb(96, 140, 190), Color::rgb(98, 170, 160),
  };
  // Indexes past the end wrap round, 9 giving the first colour again; index must not be negative,
  // since % keeps the sign.
  return colors[index % 9];
}

}  // namespace tavemo::pictures::palette
