/*
 * Shows the edit menu as an overlay on the target's window and passes a chosen item to a
 * responder. setTargetRect comes first; setMenuVisible then filters the items through
 * responderFor, measures them, places the bar and fills a MenuOverlay with one button per item. A
 * tapped button calls performItem, which looks the responder up again, so a chain that changed
 * while the menu was up is noticed. The target is held only weakly, and overlay_ is what a later
 * call uses to take the menu off its window.
 */
#include "platform/ui/controls/MenuController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Environment.h"
#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
// The order here is the order on the bar; custom items follow.
const std::vector<MenuItem> kStandardItems = {
    {"剪切", MenuController::kCutAction},
    {"拷贝", MenuController::kCopyAction},
    {"粘贴", MenuController::kPasteAction},
    {"全选", MenuController::kSelectAllAction},
};
constexpr double kArrow = 8;
constexpr double kMargin = 4;
constexpr double kItemPadding = 12;
const render::Font kItemFont = render::Font::boldSystemFontOfSize(14);

// Covers the window: the bar with its buttons, and a transparent rest whose tap hides the menu.
class MenuOverlay : public View {
 public:
  MenuOverlay(const Rect& window, const Rect& bar, bool pointsDown, double arrowX)
      : View(window), bar_(bar), pointsDown_(pointsDown), arrowX_(arrowX) {}
  // The empty handlers replace the inherited ones, so a touch on the overlay itself acts only when
  // it ends.
  void touchesBegan(const Touch&) override {}
  void touchesMoved(const Touch&) override {}
  void touchesEnded(const Touch&) override { MenuController::shared().setMenuVisible(false, true); }
  void touchesCancelled(const Touch&) override {}
  void draw(render::Canvas& canvas) const override {
    Color fill{0.08, 0.08, 0.08, 0.92};
    canvas.fillRoundedRect(bar_, 8, fill);
    canvas.strokeRoundedRect(bar_, 8, Color{1, 1, 1, 0.35}, 1);
    // The arrow towards the target, drawn as a narrowing stack of lines.
    for (double i = 0; i < kArrow; i += 0.5) {
      // Half the line's width falls from 8 at the bar to 0.5 at the tip in 16 steps. The lines are
      // 0.6 thick but 0.5 apart, so they overlap and leave no gaps.
      double half = kArrow - i;
      double y = pointsDown_ ? bar_.maxY() + i : bar_.y - i;
      canvas.drawLine({arrowX_ - half, y}, {arrowX_ + half, y}, fill, 0.6);
    }
    const auto& buttons = subviews();
    // Starts at 1 to draw a separator at the left edge of each button but the first: three items
    // get two lines. This relies on the overlay's subviews being the item buttons, from left to
    // right.
    for (std::size_t i = 1; i < buttons.size(); ++i) {
      double x = buttons[i]->frame().x;
      canvas.drawLine({x, bar_.y + 6}, {x, bar_.maxY() - 6}, Color{1, 1, 1, 0.3}, 1);
    }
  }
  const char* className() const override { return "MenuOverlay"; }
  const Rect& bar() const { return bar_; }
  // "choose" an item by its title; "dismiss" taps beside the bar.
  DriverActions driverActions() override {
    std::weak_ptr<View> weak = weak_from_this();
    return {{"choose", [weak](DriverInput& input, const std::string& title) {
               auto self = weak.lock();
               if (!self) return false;
               // When two items share a title, the first is tapped.
               for (const auto& v : self->subviews())
                 if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->currentTitle() == title) return input.tap(*b);
               return false;
             }},
            {"dismiss", [weak](DriverInput& input, const std::string&) {
               auto self = std::static_pointer_cast<MenuOverlay>(weak.lock());
               if (!self) return false;
               Rect b = self->bounds();
               // Picks a point far from the bar: for a bar in the lower half just under the status
               // bar, otherwise 10 above the bottom edge.
               Point away{b.width / 2, self->bar_.y > b.height / 2 ? Window::kStatusBarHeight + 10 : b.maxY() - 10};
               return input.tapAt(*self, away);
             }}};
  }

 private:
  Rect bar_;
  bool pointsDown_;
  double arrowX_;
};
}  // namespace

MenuController& MenuController::shared() {
  // The constructor is private and out of reach for std::make_shared, so the lambda, which has
  // this member's access, calls new itself.
  return *Environment::current().object<MenuController>(
      [] { return std::shared_ptr<MenuController>(new MenuController()); });
}

void MenuController::setMenuItems(std::vector<MenuItem> items) { custom_ = std::move(items); }

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
  targetRect_ = rect;
  target_ = view;
}

Responder* MenuController::responderFor(std::string_view action) const {
  auto target = target_.lock();
  // Walks from the target up the responder chain and answers the first that can perform the
  // action, so the nearest one wins. A target that has gone gives null, as the loop never starts.
  for (const Responder* r = target.get(); r; r = r->nextResponder())
    if (r->canPerformAction(action)) return const_cast<Responder*>(r);
  return nullptr;
}

std::vector<MenuItem> MenuController::visibleItems() const {
  std::vector<MenuItem> items;
  for (const auto* list : {&kStandardItems, &custom_})
    for (const auto& item : *list)
      if (responderFor(item.action)) items.push_back(item);
  return items;
}

std::shared_ptr<View> MenuController::menuView() const { return visible_ ? overlay_ : nullptr; }

Rect MenuController::menuFrame() const {
  // Only MenuOverlay knows the bar's rectangle. The cast of a null overlay gives null, so a hidden
  // menu answers an empty rectangle.
  auto* overlay = dynamic_cast<MenuOverlay*>(overlay_.get());
  return visible_ && overlay ? overlay->bar() : Rect{};
}

void MenuController::setMenuVisible(bool visible, bool animated) {
  // Whatever menu is up is removed first, even when showing again, so two overlays never stand
  // together and new items or a new target take effect.
  if (overlay_) {
    if (Window* w = overlay_->window()) w->removeOverlay(overlay_.get());
    overlay_.reset();
  }
  visible_ = false;
  if (!visible) return;
  auto target = target_.lock();
  Window* window = target ? target->window() : nullptr;
  auto items = visibleItems();
  if (!window || items.empty()) return;

  // Above the target when there is room under the status bar, else below it.
  Rect r = target->convertRect(targetRect_, nullptr);
  Rect wb = window->bounds();
  std::vector<double> widths;
  double total = 0;
  for (const auto& item : items) {
    // Rounded up so that a fraction does not cut the title, plus 12 on each side: a title 27.3
    // wide gets 28 + 24 = 52.
    double w = std::ceil(render::TextMeasurer::sizeWithFont(item.title, kItemFont, {1000, 100}).width) + 2 * kItemPadding;
    widths.push_back(w);
    total += w;
  }
  // Leaves a margin of 4 on both sides. It also keeps the upper bound of the clamp for x from
  // falling below the lower one, which std::clamp requires.
  total = std::min(total, wb.width - 2 * kMargin);
  double top = Window::kStatusBarHeight + kMargin;
  // The bar and arrow together need 48 above the target: one at y 100 puts the bar at 52, provided
  // that is not above top.
  bool above = r.y - kBarHeight - kArrow >= top;
  // Below the target the bar is pushed up if needed to stay 4 clear of the window's bottom edge.
  double y = above ? r.y - kBarHeight - kArrow : std::min(r.maxY() + kArrow, wb.height - kBarHeight - kMargin);
  // The arrow stays at least 16 from the window's sides, so its base, 8 to each side, remains on
  // the bar. In a window 320 wide, a target centred at 310 gives 304, and a bar 120 wide then
  // starts at 196 instead of 244.
  double midX = std::clamp(r.x + r.width / 2, kMargin + 12, wb.width - kMargin - 12);
  double x = std::clamp(midX - total / 2, kMargin, wb.width - kMargin - total);
  Rect bar{x, y, total, kBarHeight};

  auto overlay = std::make_shared<MenuOverlay>(wb, bar, above, midX);
  double bx = bar.x;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect{bx, bar.y, widths[i], kBarHeight});
    button->setTitle(items[i].title);
    button->setTitleFont(kItemFont);
    button->setTitleColor(Color::white());
    button->setTitleColor(Color{0.6, 0.75, 1, 1}, ControlStateHighlighted);
    // The action outlives this loop, so it captures a copy of the item. It holds no responder
    // pointer, which could dangle by the time of the tap.
    MenuItem item = items[i];
    button->addTarget(ControlEventTouchUpInside, [item](Control&) { MenuController::shared().performItem(item); });
    overlay->addSubview(button);
    bx += widths[i];
  }
  if (animated) {
    // Set before the animation begins, so only the change to 1 is animated and the menu fades in.
    overlay->setAlpha(0);
    window->addOverlay(overlay);
    Animator::shared().begin("MenuController.show");
    Animator::shared().setDuration(0.15);
    overlay->setAlpha(1);
    Animator::shared().commit();
  } else {
    window->addOverlay(overlay);
  }
  overlay_ = overlay;
  visible_ = true;
}

bool MenuController::performItem(const MenuItem& item) {
  Responder* responder = responderFor(item.action);
  if (!responder) {
    // The target went (its screen was closed under the menu): the menu goes too.
    setMenuVisible(false, true);
    return false;
  }
  // The responder may go with the menu's target: keep the target alive while it acts.
  auto keep = target_.lock();
  // Hiding first lets the action show a menu of its own without this call taking it down. The item
  // stays readable afterwards: coming from a button, it lives in the copy of the targets that
  // sendActionsForControlEvents loops over, not in the overlay just dropped.
  setMenuVisible(false, true);
  responder->performAction(item.action);
  return true;
}

}  // namespace platform::ui
