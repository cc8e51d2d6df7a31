/*
 * Drives a real SDL window on a private Xvfb server and checks what the shell paints, passes on
 * and returns. The fixture starts the server and points the environment at it before a test opens
 * its shell. Tests push fake SDL events from inside a callback, so the input arrives while run()
 * is turning, and a later callback closes the shell to end the run. A timed close on the main run
 * loop backs up the tests that call run() with a display. The last test needs no server, because
 * it checks shells that cannot open.
 */
#include "platform/shell/WindowShell.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Window.h"

namespace platform::shell {
namespace {

using ui::TouchPhase;

// Sets (or unsets, for nullopt) an environment variable for the object's lifetime.
class EnvScope {
 public:
  EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before setenv runs, since setenv may invalidate the pointer getenv
    // returned. If the variable was not set, saved_ stays empty and the destructor unsets it
    // again.
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvScope() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the scope; the tests pass string literals.
  const char* name_;
  std::optional<std::string> saved_;
};

// Tries each PATH directory in turn. For "/usr/bin:/bin" the first colon is at 8, so
// "/usr/bin/Xvfb" is tested; start becomes 9, "/bin/Xvfb" follows, and start 14 passes the length
// 13 and ends the loop.
bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An Xvfb server on a display number it picks itself (-displayfd), stopped with the object.
class VirtualDisplay {
 public:
  // Forks the server and reads the display number it writes to a pipe, ended by a newline.
  // Returning only after that number arrives means the server has chosen its display before a test
  // connects.
  bool start(std::string* error) {
    int fds[2];
    if (::pipe(fds) != 0) return fail(error, "pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      // Both output streams go to /dev/null, so the server's messages stay out of the test log.
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      // The pipe's write end stays open across exec, so its number can be handed over as an
      // argument.
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x1000x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return fail(error, "fork failed");
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Waits up to ten seconds for each byte. The parent has closed its own write end, so if exec
    // fails and the child exits, read returns 0 at once and the loop stops without the full wait.
    while (::poll(&p, 1, 10000) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return fail(error, "Xvfb did not report a display number");
    name_ = ":" + number;
    return true;
  }
  // The check on pid_ matters: it is -1 before a start and after a failed fork, and kill(-1) would
  // signal every process this user may reach. waitpid reaps the child so that no zombie remains.
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  bool fail(std::string* error, const char* what) {
    *error = what;
    return false;
  }
  pid_t pid_ = -1;
  std::string name_;
};

class WindowShellTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp here and the test body does not run. TearDown still does, and
    // resetting the empty optionals is harmless.
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no virtual display to test on";
    std::string error;
    ASSERT_TRUE(display_.start(&error)) << error;
    displayEnv_.emplace("DISPLAY", display_.name());
    // Wayland and any driver forced by the caller's environment are taken away, so that SDL goes
    // by DISPLAY.
    waylandEnv_.emplace("WAYLAND_DISPLAY", std::nullopt);
    driverEnv_.emplace("SDL_VIDEODRIVER", std::nullopt);
  }
  void TearDown() override {
    driverEnv_.reset();
    waylandEnv_.reset();
    displayEnv_.reset();
  }

  // Ends the run after `seconds` whatever happens, so a broken shell fails instead of hanging.
  RunLoop::CallId watchdog(WindowShell& shell, double seconds) {
    // The closure holds a reference to the shell, so the caller must cancel the returned id before
    // the shell is destroyed.
    return RunLoop::main().performAfter(seconds, [&shell] { shell.close(); });
  }

  VirtualDisplay display_;
  // Optionals, because the display name is known only once the server runs. Being declared after
  // display_, they are also destroyed before it.
  std::optional<EnvScope> displayEnv_, waylandEnv_, driverEnv_;
};

// SDL copies the event into its queue, so the address of the parameter is enough. A failed
// assertion leaves only this function, not the calling test.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// SDL_Event is a union, so only the member that belongs to the type is filled in.
SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  return e;
}

SDL_Event keyDown(SDL_Keycode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = code;
  return e;
}

TEST_F(WindowShellTest, ShowsThePaintedScreenAndPassesInputOnInPoints) {
  WindowShell shell(2);
  ASSERT_TRUE(shell.open()) << shell.lastError();

  std::vector<std::pair<TouchPhase, ui::Point>> touches;
  std::string typed;
  std::vector<std::string> keys;
  bool taskRan = false, frameRead = false;
  std::vector<std::uint32_t> frame;
  int width = 0, height = 0;

  WindowShell::Callbacks callbacks;
  callbacks.paint = [&](render::Canvas& c) {
    c.fillRect({10, 20, 100, 50}, ui::Color::rgb(255, 0, 0, 0.5));
    c.drawText("体质养生", {10, 100, 200, 40}, render::Font::boldSystemFontOfSize(24), ui::Color::black());
    // The counter is still 0 while the first frame is being painted, so the input is pushed once;
    // later frames only draw.
    if (shell.framesPainted() > 0) return;
    push(mouse(SDL_MOUSEBUTTONDOWN, 200, 100));
    push(mouse(SDL_MOUSEMOTION, 220, 130));
    push(mouse(SDL_MOUSEBUTTONUP, 240, 160));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Two characters of three UTF-8 bytes each and the terminator take 7 bytes, well within SDL's
    // text buffer.
    std::strcpy(text.text.text, "体质");
    push(text);
    push(keyDown(SDLK_a));  // not a named key
    push(keyDown(SDLK_RETURN));
    push(keyDown(SDLK_BACKSPACE));
    RunLoop::main().post([&] { taskRan = true; });
  };
  callbacks.touch = [&](TouchPhase phase, ui::Point p) { touches.emplace_back(phase, p); };
  callbacks.text = [&](const std::string& t) { typed += t; };
  callbacks.key = [&](const std::string& k) {
    keys.push_back(k);
    // Backspace is the last event pushed, so everything else has arrived by now. Reading and
    // closing are posted so that they run from the run loop and not inside the key callback.
    if (k == "Backspace")
      RunLoop::main().post([&] {
        frameRead = shell.readFrame(frame, width, height);
        shell.close();
      });
  };
  auto guard = watchdog(shell, 10);
  EXPECT_EQ(shell.run(callbacks), 0);
  RunLoop::main().cancel(guard);

  ASSERT_EQ(touches.size(), 3u);
  // At scale 2 the event coordinates are halved: (200, 100) becomes the point (100, 50).
  EXPECT_EQ(touches[0], std::make_pair(TouchPhase::Began, ui::Point{100, 50}));
  EXPECT_EQ(touches[1], std::make_pair(TouchPhase::Moved, ui::Point{110, 65}));
  EXPECT_EQ(touches[2], std::make_pair(TouchPhase::Ended, ui::Point{120, 80}));
  EXPECT_EQ(typed, "体质");
  EXPECT_EQ(keys, (std::vector<std::string>{"Return", "Backspace"}));
  EXPECT_TRUE(taskRan);

  ASSERT_TRUE(frameRead) << SDL_GetError();
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 960);
  // Takes points and drops the top byte of the pixel. Point (50, 40) is row 80, column 100, so
  // index 80 * 640 + 100 = 51300.
  auto at = [&](double x, double y) { return frame[static_cast<int>(y * 2) * width + static_cast<int>(x * 2)] & 0xffffff; };
  EXPECT_EQ(at(50, 40), 0xff7f7fu);  // half-transparent red over white, not darkened
  EXPECT_EQ(at(300, 400), 0xffffffu);
  int dark = 0;
  // These rows and columns are the text rectangle {10, 100, 200, 40} doubled into pixels.
  for (int y = 200; y < 280; ++y)
    for (int x = 20; x < 420; ++x) dark += (frame[y * width + x] & 0xff) < 100;
  EXPECT_GT(dark, 200) << "no text on screen";
}

SDL_Event textEvent(Uint32 type, const char* text) {
  SDL_Event e{};
  e.type = type;
  // The copy stops one byte short of a zeroed buffer, so the text stays terminated even when it is
  // cut.
  if (type == SDL_TEXTINPUT) std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  else std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
  return e;
}

TEST_F(WindowShellTest, KeysAndInputMethodTextReachTheFocusedField) {
  WindowShell shell(1);
  ASSERT_TRUE(shell.open()) << shell.lastError();
  auto window = std::make_shared<ui::Window>();
  auto screen = std::make_shared<ui::ViewController>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  auto name = std::make_shared<ui::TextField>(ui::Rect{10, 10, 200, 30});
  auto city = std::make_shared<ui::TextField>(ui::Rect{10, 50, 200, 30});
  screen->view()->addSubview(name);
  screen->view()->addSubview(city);
  ASSERT_TRUE(name->becomeFirstResponder());

  std::string composing;
  auto callbacks = WindowShell::inputTo(window);
  // The original callback is copied first, because the lambda that replaces it still calls it.
  auto edit = callbacks.editing;
  callbacks.editing = [&](const std::string& t) {
    edit(t);
    // Read while the composition is under way, since the marked text is expected to be empty again
    // after the commit.
    composing = name->markedText();
  };
  callbacks.paint = [&](render::Canvas&) {
    if (shell.framesPainted() > 0) return;
    push(textEvent(SDL_TEXTINPUT, "体质"));
    push(keyDown(SDLK_LEFT));
    push(textEvent(SDL_TEXTEDITING, "yang"));  // composing: not text yet
    push(textEvent(SDL_TEXTINPUT, "养"));      // committed at the insertion point
    push(keyDown(SDLK_RIGHT));
    push(keyDown(SDLK_BACKSPACE));
    // Tab moves the focus, so the text after it belongs in the second field.
    push(keyDown(SDLK_TAB));
    push(textEvent(SDL_TEXTINPUT, "杭州"));
    push(keyDown(SDLK_ESCAPE));
  };
  auto key = callbacks.key;
  callbacks.key = [&](const std::string& k) {
    key(k);
    if (k == "Escape") RunLoop::main().post([&] { shell.close(); });
  };
  auto guard = watchdog(shell, 10);
  EXPECT_EQ(shell.run(callbacks), 0);
  RunLoop::main().cancel(guard);

  EXPECT_EQ(composing, "yang");
  EXPECT_EQ(name->text(), "体养");  // 体|质 → 体养|质 → 体养质| → 体养
  EXPECT_EQ(name->markedText(), "");
  EXPECT_TRUE(city->isFirstResponder());
  EXPECT_EQ(city->text(), "杭州");
  window->setRootViewController(nullptr);
}

TEST_F(WindowShellTest, RepaintsOnlyWhenAskedAndReturnsWhenTheWindowCloses) {
  WindowShell shell(1);
  ASSERT_TRUE(shell.open()) << shell.lastError();
  // Counted in frames the shell itself reports, not in time, so a slow machine changes nothing.
  WindowShell::Callbacks idle;
  int asked = 0;
  idle.needsDisplay = [&asked] {
    // After twenty frames of nothing to show, the window is closed.
    if (++asked == 20) {
      SDL_Event close{};
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      push(close);
    }
    return false;
  };
  auto guard = watchdog(shell, 60);
  EXPECT_EQ(shell.run(idle), 0);
  EXPECT_GE(asked, 20);
  // The counter carries on into the next run, so the second half compares differences.
  const int idleFrames = shell.framesPainted();
  EXPECT_GE(idleFrames, 1);
  EXPECT_LE(idleFrames, 6);  // the first frame, exposure and the closing turn, not one per frame

  WindowShell::Callbacks steady;  // no needsDisplay: every frame is painted
  int painted = 0;
  steady.paint = [&](render::Canvas&) {
    // Closing from inside paint must end the run with this frame: an eleventh would fail the exact
    // count below.
    if (++painted == 10) shell.close();
  };
  EXPECT_EQ(shell.run(steady), 0);
  EXPECT_EQ(painted, 10);
  EXPECT_EQ(shell.framesPainted() - idleFrames, 10);
  RunLoop::main().cancel(guard);
}

// SDL's state belongs to the whole process, so destroying one shell must not pull it from under
// another. The hint serves as a probe for the full shutdown.
TEST_F(WindowShellTest, SdlShutsDownWhenTheLastShellGoes) {
  auto first = std::make_unique<WindowShell>();
  auto second = std::make_unique<WindowShell>();
  ASSERT_TRUE(first->open()) << first->lastError();
  ASSERT_TRUE(second->open()) << second->lastError();
  // SDL_Quit, and only it, forgets the hints set during the run.
  ASSERT_EQ(SDL_SetHint("TAVEMO_TEST_PROBE", "1"), SDL_TRUE);
  first.reset();
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // the other window still needs it
  EXPECT_NE(SDL_GetHint("TAVEMO_TEST_PROBE"), nullptr);
  second.reset();
  // With 0 as argument SDL reports all initialised subsystems, so 0 back means none is left.
  EXPECT_EQ(SDL_WasInit(0), 0u);
  EXPECT_EQ(SDL_GetHint("TAVEMO_TEST_PROBE"), nullptr);
}

TEST(WindowShellWithoutDisplayTest, OpenAnswersFalse) {
  EnvScope display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
  {
    WindowShell shell;
    EXPECT_FALSE(shell.open());
    EXPECT_NE(shell.lastError(), "");
    // Running a shell that never opened returns 1 instead of waiting for events.
    EXPECT_EQ(shell.run({}), 1);
  }
  // A driver that SDL is told to use but the shell does not accept: open() fails and the message
  // names it. The probe hint must be gone while this shell still exists, so the cleanup belongs to
  // the failed open() and not to the destructor.
  EnvScope driver("SDL_VIDEODRIVER", "offscreen");
  ASSERT_EQ(SDL_SetHint("TAVEMO_TEST_PROBE", "1"), SDL_TRUE);
  WindowShell shell;
  EXPECT_FALSE(shell.open());
  EXPECT_NE(shell.lastError().find("offscreen"), std::string::npos) << shell.lastError();
  // Nothing of SDL is left behind by a shell that could not open.
  EXPECT_EQ(SDL_WasInit(0), 0u);
  EXPECT_EQ(SDL_GetHint("TAVEMO_TEST_PROBE"), nullptr);
}

}  // namespace
}  // namespace platform::shell
