#pragma once
// The phone's screen on the desktop: an SDL2 window of 320 × 480 points at scale 1 or 2.
// Mouse presses become touches in points, typed text and named keys are passed on, and
// between frames the main run loop does its work. The app paints the whole window each frame
// (and sets render::Image::setScreenScale to the same scale, so pictures come in their twins).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Touch.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {
class Window;
}

namespace platform::shell {

class WindowShell {
 public:
  struct Callbacks {
    std::function<void(render::Canvas&)> paint;                // the whole window, in points
    std::function<void(ui::TouchPhase, ui::Point)> touch;      // Began, Moved, Ended
    std::function<void(const std::string&)> text;              // UTF-8 from text input
    std::function<void(const std::string&)> editing;           // an input method's text being composed
    std::function<void(const std::string&)> key;               // "Return", "Backspace", "Escape", "Tab", "Left", …
    // Asked once per frame; true repaints. Without it every frame is painted.
    std::function<bool()> needsDisplay;
  };

  // Touches, typed and composed text and the keys, handed to a window of the toolkit (its
  // first responder takes the typing). Paint and needsDisplay are left to the caller.
  static Callbacks inputTo(std::weak_ptr<ui::Window> window);

  static constexpr double kWidth = 320;
  static constexpr double kHeight = 480;

  explicit WindowShell(double scale = 1, std::string title = "tavemo");
  ~WindowShell();
  WindowShell(const WindowShell&) = delete;
  WindowShell& operator=(const WindowShell&) = delete;

  // Opens the window. False when no window can be shown (no display, or only SDL's
  // offscreen or dummy drivers); the reason is in lastError().
  bool open();
  // Runs until the window is closed or close() is called; answers 0, or 1 when not open.
  int run(const Callbacks& callbacks);

  // Thread-safe: ends run() after the current frame.
  void close();
  // Thread-safe: paint at the next frame even if needsDisplay says no.
  void setNeedsDisplay();

  double scale() const { return scale_; }
  int framesPainted() const { return framesPainted_; }
  const std::string& lastError() const { return error_; }

  // The last frame as shown by the renderer, 0xAARRGGBB per pixel, row by row (tests).
  bool readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height);

  // Frames per second of the steady repaint and of the main loop's turns.
  void setFrameRate(double framesPerSecond) { frameInterval_ = 1.0 / std::max(1.0, framesPerSecond); }

 private:
  bool handleEvents(const Callbacks& callbacks, double waitSeconds);
  void paintFrame(const Callbacks& callbacks);
  void destroy();

  double scale_;
  std::string title_;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  bool videoStarted_ = false;
  bool mouseDown_ = false;
  double frameInterval_ = 1.0 / 60;
  int framesPainted_ = 0;
  std::atomic<bool> closing_{false};
  std::atomic<bool> dirty_{true};
};

}  // namespace platform::shell
