#pragma once
// A screen: its root view (made on first use), the lifecycle calls around showing and
// hiding it, its navigation item, modal presentation, editing, and child screens.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class Control;
class NavigationController;

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  // How long an animated push, pop, presentation or dismissal takes.
  static constexpr double kTransitionDuration = 0.35;

  ViewController();
  // Names the interface description the screen is built from (its layout lives in code).
  explicit ViewController(std::string nibName);
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  const std::string& nibName() const { return nibName_; }

  // The root view: loadView then viewDidLoad run on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view);

  // The default makes a plain white view with the frame its container gives it.
  virtual void loadView();
  // Where this screen's view goes: the content area of its navigation controller (below the
  // status bar and the bars, above the toolbar and the keyboard), the bounds of the screen
  // that embeds it, or the window's frame for screens that fill it.
  Rect frameFromContainer() const;
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}

  const std::string& title() const { return title_; }
  virtual void setTitle(std::string title);
  std::shared_ptr<NavigationItem> navigationItem();

  // The navigation controller whose stack holds this screen (or an ancestor of it).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<ViewController> parentViewController() const;
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // An embedded screen: while its view lies inside this screen's view, it hears the
  // appearance calls this screen hears.
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();

  // Modal screens cover the window above the screen that presented them.
  void presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this screen presented, or, called on a presented screen (or one inside
  // it), that screen itself.
  void dismissModalViewControllerAnimated(bool animated);
  void dismissViewController(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }

  // Laid out under the status bar (and a translucent navigation bar) instead of below it.
  bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
  void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
  // False: even under a translucent navigation bar the view starts below the bar, as under an
  // opaque one (for screens laid out for an opaque bar that some containers show translucent).
  bool extendsUnderTranslucentBar() const { return extendsUnderTranslucentBar_; }
  void setExtendsUnderTranslucentBar(bool extends) { extendsUnderTranslucentBar_ = extends; }

  bool isEditing() const { return editing_; }
  virtual void setEditing(bool editing, bool animated);
  // A bar item that switches editing on and off ("编辑" / "完成").
  std::shared_ptr<BarButtonItem> editButtonItem();

  // Between will-appear and will-disappear.
  bool isVisible() const { return visible_; }

  // Shown in the navigation controller's toolbar while this screen is on top.
  const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

  // This screen as a weak reference of its own class, for callbacks that must not keep it.
  template <class T>
  std::weak_ptr<T> weakSelf() {
    return std::static_pointer_cast<T>(shared_from_this());
  }
  // A control action that calls `method` on this screen while it still exists.
  template <class T>
  std::function<void(Control&)> action(void (T::*method)()) {
    std::weak_ptr<T> weak = weakSelf<T>();
    return [weak, method](Control&) {
      if (auto self = weak.lock()) (self.get()->*method)();
    };
  }

  Responder* nextResponder() const override;

  // Containers call these to tell a screen it is being shown or hidden; they keep the
  // visible flag and pass the calls on to what the screen shows.
  void beginAppearance(bool appearing, bool animated);
  void endAppearance(bool appearing, bool animated);

 protected:
  // Containers pass appearance on to the screen they show (a navigation stack's top); other
  // screens pass it on to the embedded children whose views they show.
  virtual ViewController* appearanceChild() const { return nullptr; }
  // Containers own their children; the link back is cleared when the container goes.
  void setParent(ViewController* parent) { parent_ = parent; }

 private:
  friend class NavigationController;
  // The screen whose view stands in the window for this one (itself or a container around it).
  ViewController* outermost();
  std::vector<std::shared_ptr<ViewController>> shownChildren() const;
  void finishTransition(double delay, std::function<void()> done);

  std::string nibName_;
  std::shared_ptr<View> view_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
  bool wantsFullScreenLayout_ = false;
  bool extendsUnderTranslucentBar_ = true;
  bool editing_ = false;
  bool visible_ = false;
  std::shared_ptr<BarButtonItem> editButtonItem_;
  std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
};

}  // namespace platform::ui
