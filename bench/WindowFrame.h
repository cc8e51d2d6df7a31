/*
 * Holds one cairo surface, its context and the Canvas on top of it for as long as a benchmark
 * needs them, so repeated paints share them.
 */
#pragma once
// A window painted as the window shell paints a frame: into a 640 × 960 surface at scale 2.

#include <cairo.h>

#include <memory>

#include "platform/render/Canvas.h"
#include "platform/ui/views/Window.h"

namespace tavemo::bench {

class WindowFrame {
 public:
  WindowFrame() {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    // Drawing stays in points: 320 × 480 of them cover the 640 × 960 pixels.
    cairo_surface_set_device_scale(surface_, 2, 2);
    cr_ = cairo_create(surface_);
    canvas_ = std::make_unique<platform::render::Canvas>(cr_);
  }
  ~WindowFrame() {
    // Released in reverse of creation: the canvas draws through cr_, and cr_ draws on the surface.
    canvas_.reset();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  void paint(platform::ui::Window& window) {
    window.paint(*canvas_);
    cairo_surface_flush(surface_);
  }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::unique_ptr<platform::render::Canvas> canvas_;
};

}  // namespace tavemo::bench
