/*
 * Walks a view tree depth first and draws it back to front onto a canvas. The public entry points
 * all end in paintView, which decides whether a view shows, places and scales it, paints its
 * shadow and hands over to paintContent, which recurses into the subviews. Two values travel down
 * the walk: a time, where null means model values instead of animated ones, and the visible
 * rectangle, re-expressed in each view's bounds coordinates so that clipping views out of sight
 * can be skipped.
 */
#include "platform/ui/views/Painter.h"

#include <cairo.h>

#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/ShadowPainter.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

namespace {

bool isEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

void paintView(const View& view, render::Canvas& canvas, const TimePoint* now, const Rect& visible);

// The view's background, own drawing and subviews, in its own coordinates (translated, faded).
void paintContent(const View& view, render::Canvas& canvas, const TimePoint* now, const Rect& inside) {
  // The clip and translation set below stay on the canvas; paintView's save and restore undo them.
  // Backgrounds are filled before the bounds origin is applied, so they stay put while scrolled
  // content moves.
  const Rect local{0, 0, view.frame().width, view.frame().height};
  double radius = view.cornerRadius();
  if (view.clipsToBounds()) {
    if (radius > 0) canvas.clipRoundedRect(local, radius);
    else canvas.clipRect(local);
  }
  if (!view.backgroundColor().isClear() && view.fillsBackgroundColor()) {
    if (radius > 0) canvas.fillRoundedRect(local, radius, view.backgroundColor());
    else canvas.fillRect(local, view.backgroundColor());
  }
  if (const auto& pattern = view.backgroundPatternImage()) canvas.drawPatternImage(*pattern, local);
  Point origin = view.boundsOrigin();
  canvas.translate(-origin.x, -origin.y);
  view.draw(canvas);
  for (const auto& child : view.subviews()) paintView(*child, canvas, now, inside);
  view.drawOverlay(canvas);
}

void paintShadow(const View& view, render::Canvas& canvas, const TimePoint* now) {
  Color color = view.shadowColor();
  color.a *= view.shadowOpacity();
  if (color.isClear()) return;
  const render::ShadowStyle style{color, {view.shadowOffset().width, view.shadowOffset().height}, view.shadowRadius()};
  const Rect local{0, 0, view.frame().width, view.frame().height};
  // An opaque view hides everything under it, so its shape is its (rounded) rectangle.
  if (view.fillsBackgroundColor() && view.backgroundColor().a >= 1) {
    render::ShadowPainter::drawRectShadow(canvas, local, view.cornerRadius(), style);
  } else {
    const Rect everywhere{-1e6, -1e6, 2e6, 2e6};
    // Culling is off here because parts beyond the screen can still cast a shadow into it.
    render::ShadowPainter::drawContentShadow(canvas, local, style, [&](render::Canvas& offscreen) {
      paintContent(view, offscreen, now, everywhere);
    });
  }
}

// `visible` is the part of the superview's bounds that can reach the screen.
void paintView(const View& view, render::Canvas& canvas, const TimePoint* now, const Rect& visible) {
  if (view.isHidden()) return;
  const Animator& animator = Animator::shared();
  double alpha = now ? animator.presentationAlpha(view, *now) : view.alpha();
  if (alpha <= 0.001) return;
  const Rect& model = view.frame();
  Rect shown = now ? animator.presentationFrame(view, *now) : model;

  Point origin = view.boundsOrigin();
  // What of this view can be seen, in its bounds coordinates (only meaningful when not scaled).
  Rect inside{visible.x - shown.x + origin.x, visible.y - shown.y + origin.y, visible.width, visible.height};
  bool hasShadow = view.shadowOpacity() > 0;
  if (view.clipsToBounds()) {
    inside = inside.intersection(view.bounds());
    // Views that don't clip may have subviews outside their bounds, so they are not skipped. With
    // visible y from 200 to 680, a clipping 44-point row at y 700 gets y from -500 to -20, misses
    // its bounds and is dropped.
    if (isEmpty(inside) && shown == model && !hasShadow) return;
  }

  canvas.save();
  canvas.translate(shown.x, shown.y);
  // Mid-animation sizes stretch the content laid out for the final size.
  if (shown.width != model.width || shown.height != model.height) {
    // A model width of 200 shown at 150 scales by 0.75; the check avoids dividing by zero.
    if (model.width > 0 && model.height > 0)
      cairo_scale(canvas.context(), shown.width / model.width, shown.height / model.height);
    // `inside` ignores the scale, so it could wrongly cull subviews.
    inside = Rect{origin.x - 1e6, origin.y - 1e6, 2e6, 2e6};
  }
  canvas.setAlpha(alpha);
  // Painted before paintContent sets the clip, which would otherwise cut the shadow off.
  if (hasShadow) paintShadow(view, canvas, now);
  paintContent(view, canvas, now, inside);
  canvas.restore();
}

}  // namespace

void Painter::paint(const View& view, render::Canvas& canvas) { paint(view, canvas, Clock::currentTime()); }

void Painter::paint(const View& view, render::Canvas& canvas, TimePoint now) {
  Rect everywhere{-1e6, -1e6, 2e6, 2e6};
  paintView(view, canvas, &now, everywhere);
}

void Painter::paintFinal(const View& view, render::Canvas& canvas) {
  Rect everywhere{-1e6, -1e6, 2e6, 2e6};
  paintView(view, canvas, nullptr, everywhere);
}

}  // namespace platform::ui
