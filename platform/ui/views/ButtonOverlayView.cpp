/*
 * Turns a list of titles into buttons over a window and reports each stage of their life to the
 * subclass through notify(). Presenting builds the buttons, joins the window and animates alpha to
 * 1; a tap reports Clicked and then takes the same dismissal path that callers can use directly.
 * The visible flag ties these together: presenting twice or dismissing twice does nothing. The
 * overlay must be owned by a shared_ptr, since these paths call shared_from_this().
 */
#include "platform/ui/views/ButtonOverlayView.h"

#include <string>

#include "platform/render/Canvas.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
// Swaps what follows the last dot: "Sheet.present" gives "Sheet.dismiss", and a name without a dot
// just gains ".dismiss".
std::string dismissName(const char* presentName) {
  std::string name = presentName;
  auto dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".dismiss";
}
}  // namespace

ButtonOverlayView::ButtonOverlayView() : View(Rect{0, 0, 0, 0}) {}

int ButtonOverlayView::addButtonWithTitle(const std::string& title) {
  titles_.push_back(title);
  // Replaces all the Button objects, so pointers taken from buttonAtIndex() earlier no longer
  // belong to the overlay.
  if (visible_) rebuild();
  return numberOfButtons() - 1;
}

std::string ButtonOverlayView::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? titles_[index] : std::string();
}

int ButtonOverlayView::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_ && !isSpecialButton(i)) return i;
  return -1;
}

std::shared_ptr<Button> ButtonOverlayView::buttonAtIndex(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
}

void ButtonOverlayView::rebuild() {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  // The overlay owns the buttons, so a strong capture in their targets would form a cycle.
  std::weak_ptr<View> weak = weak_from_this();
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = std::make_shared<Button>(ButtonType::Custom);
    b->setTitle(titles_[i]);
    b->setTag(i);
    styleButton(*b, i);
    b->addTarget(ControlEventTouchUpInside, [weak, i](Control&) {
      if (auto overlay = std::static_pointer_cast<ButtonOverlayView>(weak.lock())) overlay->buttonTapped(i);
    });
    buttons_.push_back(b);
    addSubview(b);
  }
  setNeedsLayout();
}

void ButtonOverlayView::present(Window& window, const char* animationName, double duration) {
  if (visible_) return;
  auto self = shared_from_this();
  // Only the pointer is kept and it is read again on dismissal, so the string must outlive the
  // presentation.
  animationName_ = animationName;
  duration_ = duration;
  setFrame(window.bounds());
  rebuild();
  notify(Event::WillPresent, -1);
  willAppear(window);
  window.addOverlay(self);
  visible_ = true;
  layoutIfNeeded();
  Animator::shared().begin(animationName_);
  Animator::shared().setDuration(duration_);
  setAlpha(1);
  Animator::shared().commit();
  notify(Event::DidPresent, -1);
}

void ButtonOverlayView::buttonTapped(int index) {
  // Keeps the overlay alive if the Clicked handler drops the last other reference. A handler that
  // dismisses by itself is fine: the call below then returns early.
  auto self = shared_from_this();
  notify(Event::Clicked, index);
  dismissWithClickedButtonIndex(index, true);
}

void ButtonOverlayView::dismissWithClickedButtonIndex(int index, bool animated) {
  if (!visible_) return;
  auto self = shared_from_this();
  notify(Event::WillDismiss, index);
  visible_ = false;
  if (Window* window = this->window()) {
    window->removeOverlay(this);
    didLeave(*window);
  }
  if (animated) {
    // The overlay has already left the window; this block changes no property and only records the
    // name and duration.
    Animator::shared().begin(dismissName(animationName_));
    Animator::shared().setDuration(duration_);
    Animator::shared().commit();
  }
  notify(Event::DidDismiss, index);
}

void ButtonOverlayView::drawDimming(render::Canvas& canvas, double opacity) const {
  canvas.fillRect(bounds(), Color{0, 0, 0, opacity});
}

DriverActions ButtonOverlayView::driverActions() {
  std::weak_ptr<ButtonOverlayView> weak = std::static_pointer_cast<ButtonOverlayView>(shared_from_this());
  return {{"choose button", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             if (!self || !self->isVisible()) return false;
             input.settle();
             // A number wins over a title: "2" means index 2 even if a button is titled "2".
             std::optional<int> index = parseDriverInt(value);
             for (int i = 0; !index && i < self->numberOfButtons(); ++i)
               if (self->buttonTitleAtIndex(i) == value) index = i;
             auto button = index ? self->buttonAtIndex(*index) : nullptr;
             return button && input.tap(*button);
           }}};
}

}  // namespace platform::ui
