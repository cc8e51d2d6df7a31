#pragma once
// A stack of screens under a navigation bar: push, pop, pop to root, and an optional toolbar.
// Its view fills the window; the bar sits under the status bar, the top screen below it
// (or under it, for a translucent bar and a full-screen layout).

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/Toolbar.h"

namespace platform::ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController& navigationController, ViewController& controller,
                                      bool animated) {}
  virtual void didShowViewController(NavigationController& navigationController, ViewController& controller,
                                     bool animated) {}
};

class NavigationController : public ViewController {
 public:
  explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
  ~NavigationController() override;

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it (or this controller) presented.
  std::shared_ptr<ViewController> visibleViewController() const;

  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // The root stays: popping it answers nothing.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

  const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void loadView() override;
  // Where the top screen's view goes, in this controller's view.
  Rect contentFrame(const ViewController& controller) const;
  // Places the bar, the toolbar and the top screen's view.
  void layoutContent();

 protected:
  ViewController* appearanceChild() const override { return stack_.empty() ? nullptr : stack_.back().get(); }

 private:
  void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to, bool animated,
            const char* name, std::vector<std::shared_ptr<ViewController>> leaving);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> navigationBar_;
  std::shared_ptr<Toolbar> toolbar_;
  bool navigationBarHidden_ = false;
  bool toolbarHidden_ = true;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace platform::ui
