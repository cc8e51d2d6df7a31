/*
 * Drives a desktop window through SDL and paints its contents through cairo. open() builds a chain
 * of window, renderer, streaming texture and cairo surface, and run() then loops on the calling
 * thread: handle input, run queued main-loop work, and paint when a frame is due. Input goes out
 * through the callbacks, with positions divided by the scale. The two atomic flags, closing_ and
 * dirty_, are how close() and setNeedsDisplay() reach the loop. SDL itself is shared between
 * shells by a count under a mutex.
 */
#include "platform/shell/WindowShell.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>

#include <SDL.h>
#include <cairo.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Window.h"

namespace platform::shell {

namespace {

using Seconds = std::chrono::duration<double>;

// The steady clock keeps frame pacing unaffected when the system's wall clock is changed.
double nowSeconds() { return Seconds(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Return and the keypad's Enter share one name, so receivers need not tell them apart.
const struct {
  SDL_Keycode code;
  const char* name;
} kKeys[] = {
    {SDLK_RETURN, "Return"}, {SDLK_KP_ENTER, "Return"}, {SDLK_BACKSPACE, "Backspace"}, {SDLK_DELETE, "Delete"},
    {SDLK_ESCAPE, "Escape"}, {SDLK_TAB, "Tab"},         {SDLK_LEFT, "Left"},           {SDLK_RIGHT, "Right"},
    {SDLK_UP, "Up"},         {SDLK_DOWN, "Down"},
};

// Names are matched as text against those in kKeys, so a spelling changed in one table must change
// in the other. A name with no entry here is ignored by inputTo().
const struct {
  const char* name;
  ui::Key key;
} kWindowKeys[] = {
    {"Return", ui::Key::Return}, {"Backspace", ui::Key::Backspace}, {"Escape", ui::Key::Escape},
    {"Tab", ui::Key::Tab},       {"Left", ui::Key::Left},           {"Right", ui::Key::Right},
    {"Up", ui::Key::Up},         {"Down", ui::Key::Down},
};

const char* keyName(SDL_Keycode code) {
  for (const auto& key : kKeys)
    if (key.code == code) return key.name;
  return nullptr;
}

// Shells that hold SDL's video; the last one to let go shuts SDL down as a whole.
std::mutex gSdlUsersMutex;
// Guarded by gSdlUsersMutex; it goes up once for each open() that starts video and down once in
// the matching destroy().
int gSdlUsers = 0;

// Drivers that run without showing anything.
bool isHeadlessDriver(const char* driver) {
  // SDL gives a null name when no video driver is initialized, which counts as headless too.
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

// The callbacks hold the window weakly, so they don't keep it alive; once it is gone, input is
// silently dropped. Each lock() keeps the window alive for the length of that one call.
WindowShell::Callbacks WindowShell::inputTo(std::weak_ptr<ui::Window> window) {
  Callbacks callbacks;
  callbacks.touch = [window](ui::TouchPhase phase, ui::Point p) {
    if (auto w = window.lock()) w->sendTouch(phase, p);
  };
  callbacks.text = [window](const std::string& text) {
    if (auto w = window.lock()) w->insertText(text);
  };
  callbacks.editing = [window](const std::string& text) {
    if (auto w = window.lock()) w->setMarkedText(text);
  };
  callbacks.key = [window](const std::string& name) {
    auto w = window.lock();
    if (!w) return;
    for (const auto& k : kWindowKeys)
      if (name == k.name) w->sendKey(k.key);
  };
  return callbacks;
}

// The scale snaps to 1 or 2: 1.5 becomes 1 and 3 becomes 2.
WindowShell::WindowShell(double scale, std::string title) : scale_(scale >= 2 ? 2 : 1), title_(std::move(title)) {}

WindowShell::~WindowShell() { destroy(); }

// Shared by the destructor and the failure paths of open(), so it must cope with a half-built
// chain and with being called twice; hence the null checks and resets. The texture goes before its
// renderer, because destroying a renderer frees its textures as well.
void WindowShell::destroy() {
  if (surface_) cairo_surface_destroy(surface_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  surface_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  // With two open shells the count goes from 2 to 1 at the first destroy(), which gives back just
  // its video reference; the second reaches 0 and shuts down all of SDL.
  if (videoStarted_) {
    std::lock_guard<std::mutex> lock(gSdlUsersMutex);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (--gSdlUsers == 0) SDL_Quit();
  }
  videoStarted_ = false;
}

bool WindowShell::open() {
  if (window_) return true;
  {
    std::lock_guard<std::mutex> lock(gSdlUsersMutex);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("no display: ") + SDL_GetError();
      // A failed start takes no share in the count, so SDL is shut down here only if no other
      // shell is using it.
      if (gSdlUsers == 0) SDL_Quit();
      return false;
    }
    ++gSdlUsers;
  }
  // Set before the checks below, so that destroy() on their failure paths gives the video
  // reference back.
  videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (isHeadlessDriver(driver)) {
    // The message is built before destroy(), which may shut down the driver being named.
    error_ = std::string("no display: the video driver is ") + (driver ? driver : "none");
    destroy();
    return false;
  }
  // Sizes in pixels: 320 × 480 points become 640 × 960 at scale 2.
  const int width = static_cast<int>(kWidth * scale_), height = static_cast<int>(kHeight * scale_);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_SHOWN);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  // A failure at any of the three steps leaves texture_ null, so one check covers them all. The
  // SDL error is read before the cleanup can replace it.
  if (!texture_) {
    error_ = std::string("cannot open the window: ") + SDL_GetError();
    destroy();
    return false;
  }
  // Frames are painted on white, so they are opaque: premultiplied or not, copy them as they are.
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  // Cairo's ARGB32 and SDL's ARGB8888 are both packed 32-bit pixels with alpha in the top byte, so
  // paintFrame() can upload the buffer without converting it.
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_set_device_scale(surface_, scale_, scale_);
  SDL_StartTextInput();
  return true;
}

void WindowShell::close() {
  // The flag is set before the event is pushed, so a loop woken from its wait already sees it.
  // Without the event, run() would sleep until the next frame was due.
  closing_ = true;
  SDL_Event wake{};
  wake.type = SDL_USEREVENT;
  SDL_PushEvent(&wake);
}

void WindowShell::setNeedsDisplay() { dirty_ = true; }

int WindowShell::run(const Callbacks& callbacks) {
  if (!window_) return 1;
  closing_ = false;
  dirty_ = true;
  // The first frame is due at once, so the first pass polls for events instead of waiting.
  double nextFrame = nowSeconds();
  while (!closing_) {
    // The wait ends at the next event or when the frame is due. The cap of 1000 turns below keeps
    // tasks that queue more tasks from holding off input and painting forever.
    if (!handleEvents(callbacks, std::max(0.0, nextFrame - nowSeconds()))) break;
    // Work queued for the user-interface thread: posted tasks, timers, delayed calls.
    for (int turn = 0; turn < 1000 && RunLoop::main().runPending(); ++turn) dirty_ = true;
    const double now = nowSeconds();
    if (now < nextFrame) continue;
    // The flag is cleared before painting, so a request made during the paint survives for the
    // next frame. When it was set, needsDisplay is not asked.
    const bool asked = dirty_.exchange(false);
    if (asked || !callbacks.needsDisplay || callbacks.needsDisplay()) paintFrame(callbacks);
    nextFrame += frameInterval_;
    // After a delay the missed frames are skipped rather than painted in a burst. At 60 frames a
    // second, a frame due at 1.000 but reached at 1.050 would put the next at 1.017, already past,
    // so it moves to about 1.067.
    if (nextFrame < now) nextFrame = now + frameInterval_;
  }
  return 0;
}

bool WindowShell::handleEvents(const Callbacks& callbacks, double waitSeconds) {
  SDL_Event event;
  // Rounded up so that a remainder of 0.4 ms waits 1 ms instead of spinning on zero-length polls.
  int waitMs = static_cast<int>(std::ceil(waitSeconds * 1000));
  bool have = waitMs > 0 ? SDL_WaitEventTimeout(&event, waitMs) : SDL_PollEvent(&event);
  // Only the first event is waited for; the rest of the queue is then drained without blocking, so
  // a frame sees all input that has arrived.
  while (have) {
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
            event.window.event == SDL_WINDOWEVENT_RESTORED)
          dirty_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && callbacks.touch) {
          mouseDown_ = true;
          callbacks.touch(ui::TouchPhase::Began, {event.button.x / scale_, event.button.y / scale_});
          dirty_ = true;
        }
        break;
      case SDL_MOUSEMOTION:
        // Movement counts only while the left button is held, since a touch has no hover. At scale
        // 2, pixel (300, 200) is reported as point (150, 100).
        if (mouseDown_ && callbacks.touch) {
          callbacks.touch(ui::TouchPhase::Moved, {event.motion.x / scale_, event.motion.y / scale_});
          dirty_ = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && mouseDown_ && callbacks.touch) {
          mouseDown_ = false;
          callbacks.touch(ui::TouchPhase::Ended, {event.button.x / scale_, event.button.y / scale_});
          dirty_ = true;
        }
        break;
      case SDL_TEXTINPUT:
        if (callbacks.text) callbacks.text(event.text.text);
        dirty_ = true;
        break;
      case SDL_TEXTEDITING:
        if (callbacks.editing) callbacks.editing(event.edit.text);
        dirty_ = true;
        break;
      case SDL_KEYDOWN:
        // Keys outside kKeys are skipped here; printable characters arrive as SDL_TEXTINPUT
        // instead. Repeats of a held key are passed on like the first press.
        if (const char* name = keyName(event.key.keysym.sym); name && callbacks.key) {
          callbacks.key(name);
          dirty_ = true;
        }
        break;
      default:
        break;
    }
    have = SDL_PollEvent(&event);
  }
  return true;
}

// Needs a successful open(), which run() checks before its loop.
void WindowShell::paintFrame(const Callbacks& callbacks) {
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (callbacks.paint) {
    render::Canvas canvas(cr);
    callbacks.paint(canvas);
  }
  cairo_destroy(cr);
  // Cairo requires a flush before its pixel memory is read directly, as the upload below does.
  cairo_surface_flush(surface_);
  SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_));
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  ++framesPainted_;
}

bool WindowShell::readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  if (!renderer_) return false;
  width = static_cast<int>(kWidth * scale_);
  height = static_cast<int>(kHeight * scale_);
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  // The texture is drawn again before reading, because the back buffer's contents are not defined
  // after a present. Rows are packed without padding, 320 × 4 = 1280 bytes each at scale 1.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) == 0;
  SDL_RenderPresent(renderer_);
  return ok;
}

}  // namespace platform::shell
