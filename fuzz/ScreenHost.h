#pragma once
// The key window of 320 × 480 points with the headless driver, made once per process, that
// shows a harness's screen and lays it out after each input. Alerts an answer raises are
// dismissed, so they do not pile up over the run.

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Window.h"

namespace tavemo::fuzz {

class ScreenHost {
 public:
  static ScreenHost& shared();
  // Makes `screen` the window's root unless it is already.
  void show(const std::shared_ptr<platform::ui::ViewController>& screen);
  // Lays out what is on screen, runs what is due on the main loop, closes alerts.
  void settle();
  platform::ui::UIDriver& driver() { return driver_; }

 private:
  ScreenHost();
  std::shared_ptr<platform::ui::Window> window_;
  platform::ui::UIDriver driver_;
};

}  // namespace tavemo::fuzz
