#pragma once
// Draws a view tree onto a canvas: each view is translated to its frame, faded by its alpha,
// clipped when it clips, filled with its background and asked to draw itself, then its
// subviews in order. Animations in flight are shown at their current point.

#include "platform/foundation/Clock.h"

namespace platform::render {
class Canvas;
}

namespace platform::ui {

class View;

class Painter {
 public:
  // Paints `view` as its superview would: the canvas is in the superview's bounds coordinates.
  // Animations show at their point at `now`.
  static void paint(const View& view, render::Canvas& canvas);
  static void paint(const View& view, render::Canvas& canvas, TimePoint now);
  // Every view in its final (model) state, as a snapshot wants it.
  static void paintFinal(const View& view, render::Canvas& canvas);
};

}  // namespace platform::ui
