/*
 * Maps names to factories and turns a name into a screen on a window. Opening finds the screen on
 * view, hands it to the factory with the argument, then makes the result the root, pushes it or
 * presents it; making on its own stops after the factory.
 */
#include "platform/ui/controllers/ScreenRegistry.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

void ScreenRegistry::add(const std::string& name, ScreenPresentation presentation, Factory factory) {
  entries_[name] = Entry{presentation, std::move(factory)};
}

std::vector<std::string> ScreenRegistry::names() const {
  std::vector<std::string> names;
  // The map is ordered, so names come out sorted, not in the order they were added.
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

std::shared_ptr<ViewController> ScreenRegistry::visibleViewController(const Window& window) {
  auto vc = window.rootViewController();
  if (!vc) return nullptr;
  while (auto next = vc->presentedViewController()) vc = next;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) return nav->visibleViewController();
  return vc;
}

std::shared_ptr<ViewController> ScreenRegistry::make(const std::string& name, const ScreenRequest& request) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : it->second.factory(request);
}

bool ScreenRegistry::open(Window& window, const std::string& name, const std::string& argument, bool animated) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  auto visible = visibleViewController(window);
  // The factory runs before the way of showing is checked: a push with no navigation controller
  // still makes the screen, then drops it and answers false.
  auto screen = it->second.factory(ScreenRequest{argument, visible});
  if (!screen) return false;
  switch (it->second.presentation) {
    // Needs no visible screen, so it also works on a window with no root yet; `animated` has no
    // effect here.
    case ScreenPresentation::Root: window.setRootViewController(screen); return true;
    case ScreenPresentation::Push: {
      auto nav = visible ? visible->navigationController() : nullptr;
      if (!nav) return false;
      nav->pushViewController(screen, animated);
      return true;
    }
    case ScreenPresentation::Present:
      if (!visible) return false;
      visible->presentModalViewController(screen, animated);
      return true;
  }
  return false;
}

}  // namespace platform::ui
