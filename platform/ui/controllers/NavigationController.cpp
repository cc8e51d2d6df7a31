/*
 * Keeps a stack of screens in step with the items of a navigation bar and shows the last one
 * between the bar and a toolbar. Each change of the stack updates stack_ and the bar first and
 * then calls show, which swaps the views, sends the appearance and delegate calls and leaves the
 * closing half to finishTransition. layoutContent and contentFrame work out the geometry from the
 * top screen, the hidden flags, the status bar and the keyboard, so they rely on stack_ being up
 * to date.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/ui/controllers/Application.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
constexpr double kStatusBarHeight = 20;

// The navigation controller's own view: it lays out the bar and the top screen.
class NavigationContainerView : public View {
 public:
  explicit NavigationContainerView(NavigationController* owner, const Rect& frame) : View(frame), owner_(owner) {}
  // The view is shared and may outlive its controller; the destructor calls this so that a later
  // layout does not follow a dead pointer.
  void forget() { owner_ = nullptr; }
  void layoutSubviews() override {
    if (owner_) owner_->layoutContent();
  }
  const char* className() const override { return "NavigationContainerView"; }

 private:
  NavigationController* owner_;
};
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
    : navigationBar_(std::make_shared<NavigationBar>()), toolbar_(std::make_shared<Toolbar>()) {
  toolbar_->setHidden(true);
  // A root that already has a parent is not taken, and the stack starts empty.
  if (root && !root->parent_) {
    root->setParent(this);
    stack_.push_back(root);
    navigationBar_->pushNavigationItem(root->navigationItem(), false);
  }
}

NavigationController::~NavigationController() {
  // Screens may be held elsewhere and live on, so their plain pointer back to this controller is
  // cleared.
  for (auto& vc : stack_)
    if (vc->parent_ == this) vc->parent_ = nullptr;
  // Asking first keeps view() from building a view during destruction.
  if (isViewLoaded())
    if (auto* container = dynamic_cast<NavigationContainerView*>(view().get())) container->forget();
}

// Follows the chain of presented screens to its end, and looks inside when that end is a
// navigation controller: if this one presents A, and A presents a navigation controller with T on
// top, the answer is T. With nothing presented it is the top screen, or null for an empty stack.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  std::shared_ptr<ViewController> shown = presentedViewController();
  if (!shown) return topViewController();
  while (auto next = shown->presentedViewController()) shown = next;
  if (auto nav = std::dynamic_pointer_cast<NavigationController>(shown)) return nav->visibleViewController();
  return shown;
}

void NavigationController::loadView() {
  auto container = std::make_shared<NavigationContainerView>(this, frameFromContainer());
  container->setBackgroundColor(Color::white());
  container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(container);
  // The bar belongs to this controller, so its back action holds the controller weakly to avoid a
  // cycle.
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationBar_->setBackAction([weak] {
    if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->popViewControllerAnimated(true);
  });
  container->addSubview(navigationBar_);
  container->addSubview(toolbar_);
  // Index 0 puts the screen beneath the bar and the toolbar.
  if (auto top = topViewController()) container->insertSubview(top->view(), 0);
  layoutContent();
}

// The frame for a screen in the container's coordinates. With the bar shown, a screen starts below
// it unless the bar is translucent and the screen extends under it; then, as with a hidden bar, it
// starts at 0 for a full-screen layout and otherwise below the status bar.
Rect NavigationController::contentFrame(const ViewController& controller) const {
  // Only a loaded view is measured; before that the window's usual size stands in.
  Rect b = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->bounds() : frameFromContainer();
  double statusTop = 0;
  if (!Application::shared().isStatusBarHidden()) {
    double y = isViewLoaded() ? const_cast<NavigationController*>(this)->view()->convertPoint({0, 0}, nullptr).y : 0;
    // The part of the status bar that overlaps the container: 20 when the container starts at the
    // window's top, 15 when it starts at 5, and 0 from 20 on.
    statusTop = std::max(0.0, kStatusBarHeight - y);
  }
  double top;
  if (!navigationBarHidden_) {
    if (!navigationBar_->isTranslucent() || !controller.extendsUnderTranslucentBar())
      top = statusTop + NavigationBar::kHeight;
    else
      top = controller.wantsFullScreenLayout() ? 0 : statusTop;
  } else {
    top = controller.wantsFullScreenLayout() ? 0 : statusTop;
  }
  double bottom = b.height - (toolbarHidden_ ? 0 : Toolbar::kHeight);
  // The keyboard covers the bottom (and the toolbar) while it shows.
  if (isViewLoaded())
    if (Window* window = const_cast<NavigationController*>(this)->view()->window(); window && window->isKeyboardVisible()) {
      auto v = const_cast<NavigationController*>(this)->view();
      double keyboardTop = v->convertPointFrom({0, window->keyboardFrame().y}, nullptr).y;
      // The higher of the two edges wins, so toolbar and keyboard are not both subtracted. With
      // bounds 460 high, no toolbar and the keyboard's top at 244, a screen starting at 20 is 224
      // high.
      bottom = std::min(bottom, keyboardTop);
    }
  return {0, top, b.width, std::max(0.0, bottom - top)};
}

void NavigationController::layoutContent() {
  // Flags and stack may change before the view is loaded; loadView calls this again once the
  // container exists.
  if (!isViewLoaded()) return;
  auto v = view();
  Rect b = v->bounds();
  double statusTop = 0;
  if (!Application::shared().isStatusBarHidden())
    statusTop = std::max(0.0, kStatusBarHeight - v->convertPoint({0, 0}, nullptr).y);
  navigationBar_->setFrame({0, statusTop, b.width, NavigationBar::kHeight});
  navigationBar_->setHidden(navigationBarHidden_);
  toolbar_->setFrame({0, b.height - Toolbar::kHeight, b.width, Toolbar::kHeight});
  toolbar_->setHidden(toolbarHidden_);
  if (auto top = topViewController()) {
    if (toolbar_->items() != top->toolbarItems()) toolbar_->setItems(top->toolbarItems());
    auto tv = top->view();
    tv->setFrame(contentFrame(*top));
    if (tv->superview() != v) v->insertSubview(tv, 0);
  }
  // The toolbar is raised last, so it ends up above the bar, and both lie above the screen.
  v->bringSubviewToFront(navigationBar_.get());
  v->bringSubviewToFront(toolbar_.get());
}

// Expects stack_ and the bar to be changed already, since layoutContent works on the top of the
// stack. from is null when the stack was empty, and equals to when the top stays the same; either
// way there is nothing to remove.
void NavigationController::show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                                bool animated, const char* name, std::vector<std::shared_ptr<ViewController>> leaving) {
  if (!to) return;
  auto self = std::static_pointer_cast<NavigationController>(weak_from_this().lock());
  // Taken once and carried into the completion, so the begin and end appearance calls pair up even
  // if visibility changes during the transition.
  bool onScreen = isVisible() && isViewLoaded();
  if (isViewLoaded()) to->view();  // the new screen loads before the old one hears it goes
  if (auto d = delegate_.lock()) d->willShowViewController(*this, *to, animated);
  if (onScreen && from && from != to) from->beginAppearance(false, animated);
  if (isViewLoaded()) {
    auto v = view();
    auto tv = to->view();
    tv->setFrame(contentFrame(*to));
    v->insertSubviewBelow(tv, navigationBar_.get());
    // The loaded check avoids building a view just to remove it.
    if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
    layoutContent();
  }
  if (onScreen) to->beginAppearance(true, animated);
  if (animated) {
    Animator::shared().begin(name);
    Animator::shared().setDuration(kTransitionDuration);
    Animator::shared().commit();
  }
  std::weak_ptr<ViewController> weakSelf = weak_from_this();
  std::weak_ptr<NavigationControllerDelegate> weakDelegate = delegate_;
  // The completion holds from, to and the leaving screens strongly, so they survive until the end,
  // but the controller and its delegate only weakly.
  finishTransition(animated ? kTransitionDuration : 0,
                   [weakSelf, from, to, leaving = std::move(leaving), onScreen, animated, weakDelegate] {
                     auto nav = std::static_pointer_cast<NavigationController>(weakSelf.lock());
                     if (onScreen) {
                       if (from && from != to) from->endAppearance(false, animated);
                       to->endAppearance(true, animated);
                     }
                     for (const auto& gone : leaving) {
                       // A leaving screen keeps its parent until now, and setViewControllers may
                       // have put it back on the stack meanwhile; then it must keep that parent.
                       bool stillThere = nav && std::find(nav->stack_.begin(), nav->stack_.end(), gone) != nav->stack_.end();
                       if (!stillThere && gone->parent_ == nav.get()) gone->parent_ = nullptr;
                     }
                     if (nav)
                       if (auto d = weakDelegate.lock()) d->didShowViewController(*nav, *to, animated);
                   });
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  // A screen has one place at a time: one with a parent, this controller included, or one that is
  // presented is not pushed.
  if (!controller || controller->parent_ || controller->presentingViewController()) return;
  auto from = topViewController();
  controller->setParent(this);
  stack_.push_back(controller);
  navigationBar_->pushNavigationItem(controller->navigationItem(), animated);
  show(from, controller, animated, "NavigationController.push", {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  // The root stays: with one screen or none nothing is popped and the result is null.
  if (stack_.size() < 2) return nullptr;
  auto from = stack_.back();
  stack_.pop_back();
  navigationBar_->popNavigationItem(animated);
  show(from, stack_.back(), animated, "NavigationController.pop", {from});
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // Copied before the erase, bottom to top: popping to B in A, B, C, D returns C and D.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  // One bar item for each screen removed, without animation; animated applies to the change of
  // screens in show.
  for (std::size_t i = 0; i < popped.size(); ++i) navigationBar_->popNavigationItem(false);
  show(from, stack_.back(), animated, "NavigationController.pop", popped);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  // The reference to the first element stays valid, because popToViewController erases only what
  // comes after it.
  return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  // Drops nulls and screens that belong to another parent; this controller's own screens may be
  // reused. If none remain, the stack is left as it was.
  std::erase_if(controllers, [this](const auto& c) { return !c || (c->parent_ && c->parent_ != this); });
  if (controllers.empty()) return;
  auto from = topViewController();
  // Screens missing from the new list: going from A, B to A, C leaves B here, and show releases it
  // when the transition ends.
  std::vector<std::shared_ptr<ViewController>> leaving;
  for (auto& old : stack_)
    if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) leaving.push_back(old);
  stack_ = std::move(controllers);
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& c : stack_) {
    c->setParent(this);
    items.push_back(c->navigationItem());
  }
  navigationBar_->setItems(std::move(items), animated);
  show(from, stack_.back(), animated, "NavigationController.setViewControllers", std::move(leaving));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (hidden == navigationBarHidden_) return;
  // contentFrame reads this flag, so it must change before layoutContent, which then also resizes
  // the top screen.
  navigationBarHidden_ = hidden;
  if (animated) {
    Animator::shared().begin("NavigationController.navigationBarHidden");
    Animator::shared().setDuration(0.2);
    Animator::shared().commit();
  }
  layoutContent();
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
  if (hidden == toolbarHidden_) return;
  toolbarHidden_ = hidden;
  layoutContent();
}

}  // namespace platform::ui
