#pragma once
// Screens opened by name (by the scripted tour, and later by links): each subsystem adds
// the screens it offers, with how they are shown, and the host opens them without knowing
// their classes.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace platform::ui {

class Window;

enum class ScreenPresentation {
  Root,     // the window's root screen
  Push,     // pushed onto the visible navigation controller
  Present,  // presented modally over the visible screen
};

// What an opener gets: the argument given with the name, and the screen on view.
struct ScreenRequest {
  std::string argument;
  std::shared_ptr<ViewController> visible;
};

class ScreenRegistry {
 public:
  // Nothing: the request cannot be served (a bad argument); the screen is not opened.
  using Factory = std::function<std::shared_ptr<ViewController>(const ScreenRequest& request)>;

  // A later entry of the same name replaces the earlier one.
  void add(const std::string& name, ScreenPresentation presentation, Factory factory);
  bool contains(const std::string& name) const { return entries_.count(name) != 0; }
  std::vector<std::string> names() const;

  // Opens the screen on the window. False for an unknown name, a factory that answered
  // nothing, or a push with no navigation controller on view.
  bool open(Window& window, const std::string& name, const std::string& argument = {}, bool animated = true) const;
  // The screen a name makes, not shown: for a screen that shows it its own way. Nothing for
  // an unknown name or a factory that answered nothing.
  std::shared_ptr<ViewController> make(const std::string& name, const ScreenRequest& request) const;

  // The screen a person sees: the root, what it presented, the top of a navigation stack.
  static std::shared_ptr<ViewController> visibleViewController(const Window& window);

 private:
  struct Entry {
    ScreenPresentation presentation;
    Factory factory;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace platform::ui
