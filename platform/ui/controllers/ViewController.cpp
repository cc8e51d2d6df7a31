/*
 * Runs a screen's life: its view is made on first use, it can hold children, and screens present
 * one another in a chain. A presenter owns what it presents, which points back weakly, while
 * children and views hold raw back pointers. Appearing and disappearing come in two halves, begin
 * at once and end after the transition time, each passed down to the children on view.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

ViewController::ViewController() = default;
ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

// The view and children may outlive this screen, so their raw pointers to it are cleared, unless
// they already point at another owner.
ViewController::~ViewController() {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  for (auto& child : children_)
    if (child->parent_ == this) child->parent_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    // An override of loadView that sets no view falls back to the plain white one. The view is set
    // before viewDidLoad runs, so calling view() from there does not load again.
    if (!view_) ViewController::loadView();
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->controller_ = this;
}

Rect ViewController::frameFromContainer() const {
  if (auto nav = navigationController(); nav && parent_ == nav.get()) return nav->contentFrame(*this);
  // Only a parent already loaded is asked; asking for its view here could start loading it in the
  // middle of the child's own load.
  if (parent_ && parent_->isViewLoaded()) return parent_->view_->bounds();
  if (auto* window = Window::keyWindow()) return window->frameForControllerView(*this);
  return Window::defaultFrameForControllerView(*this);
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(frameFromContainer());
  v->setBackgroundColor(Color::white());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(v);
}

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  // An item not made yet needs no update: navigationItem() starts it with the current title.
  if (navigationItem_) navigationItem_->setTitle(title_);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

std::shared_ptr<ViewController> ViewController::parentViewController() const {
  return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* nav = dynamic_cast<NavigationController*>(p))
      return std::static_pointer_cast<NavigationController>(nav->weak_from_this().lock());
  return nullptr;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
  if (!parent_) return;
  // The parent's list may hold the last reference; without this one, the erase could destroy the
  // screen before parent_ is cleared.
  auto self = weak_from_this().lock();
  std::erase_if(parent_->children_, [this](const auto& c) { return c.get() == this; });
  parent_ = nullptr;
}

ViewController* ViewController::outermost() {
  ViewController* c = this;
  while (c->parent_) c = c->parent_;
  return c;
}

// A container that names an appearance child passes events to that one alone. Others pass them to
// children whose loaded views lie inside this view.
std::vector<std::shared_ptr<ViewController>> ViewController::shownChildren() const {
  if (auto* child = appearanceChild()) return {child->shared_from_this()};
  std::vector<std::shared_ptr<ViewController>> shown;
  for (const auto& c : children_)
    if (view_ && c->isViewLoaded() && c->view_->isDescendantOf(view_.get())) shown.push_back(c);
  return shown;
}

void ViewController::beginAppearance(bool appearing, bool animated) {
  // Keeps the screen alive if a callback lets go of it. visible_ changes before the callback, and
  // the children are gathered after it, so children added there are included.
  auto self = weak_from_this().lock();
  visible_ = appearing;
  if (appearing) viewWillAppear(animated);
  else viewWillDisappear(animated);
  for (const auto& child : shownChildren()) child->beginAppearance(appearing, animated);
}

void ViewController::endAppearance(bool appearing, bool animated) {
  auto self = weak_from_this().lock();
  if (appearing) viewDidAppear(animated);
  else viewDidDisappear(animated);
  for (const auto& child : shownChildren()) child->endAppearance(appearing, animated);
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  toolbarItems_ = std::move(items);
  // Only the top screen's items go to the shared toolbar; a covered screen just stores its own.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this)
    nav->toolbar()->setItems(toolbarItems_, animated);
}

void ViewController::finishTransition(double delay, std::function<void()> done) {
  // Without a delay this runs at once, so an unanimated present or dismiss calls its completion
  // before returning.
  if (delay <= 0) done();
  else RunLoop::main().performAfter(delay, std::move(done));
}

void ViewController::presentModalViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  presentViewController(controller, animated);
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller || controller->presenting_.lock() || controller->parent_) return;
  // The screen on top of the window presents: a container, or what it already presented.
  ViewController* host = outermost();
  while (host->presented_) host = host->presented_.get();
  // A root screen with nothing over it, asked to present itself, would end up as its own host.
  if (host == controller.get()) return;
  auto hostShared = host->shared_from_this();
  host->presented_ = controller;
  controller->presenting_ = hostShared;

  Window* window = host->isViewLoaded() ? host->view_->window() : nullptr;
  // With no window the two screens are still linked and the completion still runs, but no
  // appearance calls are made.
  bool onScreen = window && host->visible_;
  if (window) controller->view();  // loads before the presenter hears it goes
  if (onScreen) host->beginAppearance(false, animated);
  if (window) window->presentControllerView(*host, *controller);
  if (onScreen) controller->beginAppearance(true, animated);
  if (animated) {
    Animator::shared().begin("ViewController.present");
    Animator::shared().setDuration(kTransitionDuration);
    Animator::shared().commit();
  }
  // Weak, so a pending transition does not keep either screen alive; one that has gone is skipped.
  std::weak_ptr<ViewController> weakHost = hostShared, weakShown = controller;
  finishTransition(animated ? kTransitionDuration : 0, [weakHost, weakShown, onScreen, animated, completion] {
    if (onScreen) {
      if (auto h = weakHost.lock()) h->endAppearance(false, animated);
      if (auto s = weakShown.lock()) s->endAppearance(true, animated);
    }
    if (completion) completion();
  });
}

void ViewController::dismissModalViewControllerAnimated(bool animated) { dismissViewController(animated); }

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  ViewController* o = outermost();
  // With A presenting B and B presenting C, a dismiss on A removes B and C, on B removes C, and on
  // C, which presents nothing, goes to its presenter B and also removes C.
  std::shared_ptr<ViewController> target = o->presented_ ? o->shared_from_this() : o->presenting_.lock();
  if (!target || !target->presented_) return;
  // Everything presented above the target goes, the topmost first.
  std::vector<std::shared_ptr<ViewController>> chain;
  for (auto c = target->presented_; c; c = c->presented_) chain.push_back(c);
  auto top = chain.back();
  // Presenting hides the presenter, so the topmost screen is the one to hear that it disappears;
  // those between already have.
  bool onScreen = top->visible_;
  if (onScreen) top->beginAppearance(false, animated);
  // Counts down from the end: for B and C over A, C leaves B first, then B leaves A. The chain's
  // own references keep both alive once the links are reset.
  for (std::size_t i = chain.size(); i-- > 0;) {
    ViewController& presenter = i == 0 ? *target : *chain[i - 1];
    Window* window = chain[i]->isViewLoaded() ? chain[i]->view_->window() : nullptr;
    if (window) window->dismissControllerView(presenter, *chain[i]);
    chain[i]->presenting_.reset();
    presenter.presented_.reset();
  }
  Window* window = target->isViewLoaded() ? target->view_->window() : nullptr;
  bool targetShown = onScreen && window;
  if (targetShown) target->beginAppearance(true, animated);
  if (animated) {
    Animator::shared().begin("ViewController.dismiss");
    Animator::shared().setDuration(kTransitionDuration);
    Animator::shared().commit();
  }
  std::weak_ptr<ViewController> weakTarget = target;
  // The chain is captured strongly, so the dismissed screens live until the top one has heard
  // viewDidDisappear.
  finishTransition(animated ? kTransitionDuration : 0, [chain, weakTarget, onScreen, targetShown, animated, completion] {
    if (onScreen) chain.back()->endAppearance(false, animated);
    if (targetShown)
      if (auto t = weakTarget.lock()) t->endAppearance(true, animated);
    if (completion) completion();
  });
}

void ViewController::setEditing(bool editing, bool animated) {
  editing_ = editing;
  if (editButtonItem_) {
    editButtonItem_->setTitle(editing ? "完成" : "编辑");
    editButtonItem_->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
  }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
  if (!editButtonItem_) {
    // The screen owns the button, so its handler must hold the screen weakly to avoid a cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    editButtonItem_ = BarButtonItem::withSystemItem(BarButtonSystemItem::Edit, [weak](BarButtonItem&) {
      if (auto vc = weak.lock()) vc->setEditing(!vc->isEditing(), true);
    });
    // Brings a button first asked for during editing to its Done look. The call is virtual, so a
    // subclass's setEditing runs again too.
    if (editing_) setEditing(true, false);
  }
  return editButtonItem_;
}

// Events go from the view's superview upwards; a screen whose view is not in a hierarchy passes
// them to its parent.
Responder* ViewController::nextResponder() const {
  if (view_)
    if (auto s = view_->superview()) return s.get();
  return parent_;
}

}  // namespace platform::ui
