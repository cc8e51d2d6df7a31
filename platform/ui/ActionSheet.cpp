/*
 * Shows a stack of buttons on a panel at the bottom of a window and reports the choice to a
 * delegate. Titles are the source of truth: rebuild() turns them into Button views when the sheet
 * is shown, layoutSubviews() places them and records the panel's rectangle, and draw() paints the
 * backgrounds from those frames. A tap goes through buttonTapped() to
 * dismissWithClickedButtonIndex(), which takes the overlay off the window. The visible_ flag
 * guards both showing and dismissing against repeats. The sheet must be owned by a shared_ptr,
 * since showing and dismissing call shared_from_this().
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
constexpr double kInset = 20;
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;
const Color kDestructive = Color::rgb(196, 30, 30);
const Color kCancel = Color::rgb(70, 70, 70);
}  // namespace

// Records titles and indices; the buttons themselves are made by rebuild(). With a destructive
// title, two others and a cancel title the indices are 0, 1 and 2, and 3. An index stays -1 when
// its title is not given. The 320 × 480 frame lasts until showInView() takes the window's bounds.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : View(Rect{0, 0, 320, 480}), title_(std::move(title)), delegate_(std::move(delegate)) {
  if (destructiveButtonTitle) {
    titles_.push_back(*destructiveButtonTitle);
    destructiveIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) titles_.push_back(std::move(t));
  if (cancelButtonTitle) {
    titles_.push_back(*cancelButtonTitle);
    cancelIndex_ = numberOfButtons() - 1;
  }
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemFontOfSize(13));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  addSubview(titleLabel_);
}

void ActionSheet::setTitle(std::string title) {
  title_ = std::move(title);
  // The title's height moves every button and the panel's top edge, so a new layout is needed;
  // that pass also copies the text into the label.
  setNeedsLayout();
}

void ActionSheet::setActionSheetStyle(ActionSheetStyle style) {
  style_ = style;
  setNeedsDisplay();
}

// Returns the new button's index, and existing indices stay as they are. On a hidden sheet just
// the title is stored, and the next showInView() makes the button.
int ActionSheet::addButtonWithTitle(const std::string& title) {
  titles_.push_back(title);
  if (visible_) rebuild();
  return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? titles_[index] : std::string();
}

// Returns the lowest index that is neither cancel nor destructive, or -1 when there is none.
int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  return -1;
}

// Checked against the built buttons, not the titles, so it gives null for every index until the
// sheet has first been shown.
std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
}

void ActionSheet::rebuild() {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  // The sheet owns the buttons and they own their handlers; a strong pointer in the handlers would
  // close a cycle and the sheet would never be freed.
  std::weak_ptr<View> weak = weak_from_this();
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = std::make_shared<Button>(ButtonType::Custom);
    b->setTitle(titles_[i]);
    b->setTitleFont(Font::boldSystemFontOfSize(19));
    // Must agree with the fills in draw(): ordinary buttons are white and need black text, while
    // cancel and destructive ones are dark. Highlighting turns the fill blue, hence the white text
    // for that state.
    bool light = i != cancelIndex_ && i != destructiveIndex_;
    b->setTitleColor(light ? Color::black() : Color::white());
    if (light) b->setTitleColor(Color::white(), ControlStateHighlighted);
    b->setTag(i);
    b->addTarget(ControlEventTouchUpInside, [weak, i](Control&) {
      if (auto sheet = std::static_pointer_cast<ActionSheet>(weak.lock())) sheet->buttonTapped(i);
    });
    buttons_.push_back(b);
    addSubview(b);
  }
  setNeedsLayout();
}

// Stacks everything from y = 14 as if the panel began at the top, then shifts it all down once the
// height is known. On a 320 × 480 sheet with no title, one ordinary button and cancel, the tops
// are 14 and 72, the height is 136 and the panel starts at 344, so cancel ends up at 416.
void ActionSheet::layoutSubviews() {
  Rect b = bounds();
  double inner = b.width - 2 * kInset;
  double y = 14;
  titleLabel_->setText(title_);
  bool dark = style_ == ActionSheetStyle::BlackTranslucent || style_ == ActionSheetStyle::BlackOpaque;
  titleLabel_->setTextColor(dark ? Color::rgb(200, 200, 200) : Color::white());
  // The height of 100000 leaves the text effectively unbounded, so the whole title is measured. An
  // empty title takes no room, and its gap is skipped too.
  double th = title_.empty() ? 0 : render::TextMeasurer::sizeWithFont(title_, titleLabel_->font(), {inner, 100000}).height;
  titleLabel_->setFrame({kInset, y, inner, th});
  if (th > 0) y += th + 12;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    if (i == cancelIndex_) y += 6;  // the cancel button stands apart
    buttons_[i]->setFrame({kInset, y, inner, kButtonHeight});
    y += kButtonHeight + kGap;
  }
  // Together with the gap already added after the last button this leaves 20 points below it, the
  // same as kInset at the sides.
  double height = y + 12;
  panel_ = {0, b.height - height, b.width, height};
  titleLabel_->setFrame(titleLabel_->frame().offsetBy(0, panel_.y));
  for (auto& button : buttons_) button->setFrame(button->frame().offsetBy(0, panel_.y));
}

void ActionSheet::draw(render::Canvas& canvas) const {
  canvas.fillRect(bounds(), Color{0, 0, 0, 0.3});
  // Automatic and Default share the translucent blue-grey.
  Color panel = style_ == ActionSheetStyle::BlackOpaque        ? Color::black()
                : style_ == ActionSheetStyle::BlackTranslucent ? Color{0, 0, 0, 0.8}
                                                               : Color::rgb(88, 98, 116, 0.92);
  canvas.fillRect(panel_, panel);
  canvas.fillRect({panel_.x, panel_.y, panel_.width, 1}, Color{1, 1, 1, 0.3});
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    const auto& button = buttons_[i];
    Color fill = i == destructiveIndex_ ? kDestructive : i == cancelIndex_ ? kCancel : Color::white();
    // Highlighting overrides the colour of every kind of button.
    if (button->isHighlighted()) fill = Color::rgb(36, 112, 216);
    canvas.fillRoundedRect(button->frame(), 9, fill);
    canvas.strokeRoundedRect(button->frame(), 9, Color{0, 0, 0, 0.5}, 1);
  }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  Window* window = view ? view->window() : nullptr;
  if (!window) window = Window::keyWindow();
  // A sheet that is already up is left alone, so it can't be added as an overlay twice.
  if (!window || visible_) return;
  auto self = shared_from_this();
  setFrame(window->bounds());
  rebuild();
  if (auto d = delegate()) d->willPresentActionSheet(*this);
  window->addOverlay(self);
  visible_ = true;
  layoutIfNeeded();
  Animator::shared().begin("ActionSheet.show");
  Animator::shared().setDuration(0.3);
  Animator::shared().commit();
  if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::buttonTapped(int index) {
  // Keeps the sheet alive if the delegate drops its last other reference during the call. If the
  // delegate dismisses the sheet itself, the dismissal below finds visible_ false and does
  // nothing.
  auto self = shared_from_this();
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

// The index is passed to the delegate without a range check, so a caller may send one that matches
// no button.
void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
  if (!visible_) return;
  auto self = shared_from_this();
  if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
  // Cleared before the final callback, so a delegate may show the same sheet again from there;
  // showInView() would refuse while the flag was set.
  visible_ = false;
  if (Window* window = this->window()) window->removeOverlay(this);
  if (animated) {
    Animator::shared().begin("ActionSheet.dismiss");
    Animator::shared().setDuration(0.3);
    Animator::shared().commit();
  }
  if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

DriverActions ActionSheet::driverActions() {
  std::weak_ptr<ActionSheet> weak = std::static_pointer_cast<ActionSheet>(shared_from_this());
  return {{"choose button", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             if (!self || !self->isVisible()) return false;
             input.settle();
             // A value that parses as a number is taken as an index, even if some button's title
             // reads the same. Otherwise the first button with exactly that title wins. An index
             // out of range gives no button, and the action answers false.
             std::optional<int> index = parseDriverInt(value);
             for (int i = 0; !index && i < self->numberOfButtons(); ++i)
               if (self->buttonTitleAtIndex(i) == value) index = i;
             auto button = index ? self->buttonAtIndex(*index) : nullptr;
             return button && input.tap(*button);
           }}};
}

}  // namespace platform::ui
