/*
 * Gives a button overlay the look of a sheet at the bottom of the window and passes its events to
 * a delegate. The button list, the cancel index and presentation come from ButtonOverlayView; this
 * class fills in the titles, styles and places the buttons, and paints behind them.
 * layoutSubviews() must have run before draw() has useful frames, because it sets both the button
 * frames and panel_. Events arrive through notify(), which turns each into one delegate call.
 */
#include "platform/ui/controllers/ActionSheet.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
constexpr double kInset = 20;
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;
const Color kDestructive = Color::rgb(196, 30, 30);
const Color kCancel = Color::rgb(70, 70, 70);
}  // namespace

// The order of the pushes fixes the button numbers. With no destructive title, two others and a
// cancel title, the others are 0 and 1, cancel is 2, and destructiveIndex_ stays -1 so that it
// matches no button.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  if (destructiveButtonTitle) {
    titles().push_back(*destructiveButtonTitle);
    destructiveIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) titles().push_back(std::move(t));
  if (cancelButtonTitle) {
    titles().push_back(*cancelButtonTitle);
    setCancelButtonIndex(numberOfButtons() - 1);
  }
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemFontOfSize(13));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  // No line limit, in keeping with layoutSubviews(), which measures the title at its full wrapped
  // height.
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  addSubview(titleLabel_);
}

void ActionSheet::setTitle(std::string title) {
  title_ = std::move(title);
  // Layout copies the title into the label and moves the buttons to suit its new height.
  setNeedsLayout();
}

void ActionSheet::setActionSheetStyle(ActionSheetStyle style) {
  style_ = style;
  setNeedsDisplay();
}

// The text colours pair with the fills in draw(): black on white for ordinary buttons, white on
// the dark cancel and destructive fills, and white on the blue used while highlighted. Change them
// together.
void ActionSheet::styleButton(Button& b, int i) {
  b.setTitleFont(Font::boldSystemFontOfSize(19));
  bool light = i != cancelButtonIndex() && i != destructiveIndex_;
  b.setTitleColor(light ? Color::black() : Color::white());
  if (light) b.setTitleColor(Color::white(), ControlStateHighlighted);
}

// Works in two passes, since the panel's top depends on the total height. With no title and three
// buttons, cancel last, on a 320 × 480 view the tops are 14, 66 and 124, the height is 188 and the
// panel starts at 292; the second pass moves cancel to 416.
void ActionSheet::layoutSubviews() {
  Rect b = bounds();
  double inner = b.width - 2 * kInset;
  double y = 14;
  titleLabel_->setText(title_);
  bool dark = style_ == ActionSheetStyle::BlackTranslucent || style_ == ActionSheetStyle::BlackOpaque;
  titleLabel_->setTextColor(dark ? Color::rgb(200, 200, 200) : Color::white());
  // Measured with the label's own font and width, so the frame fits the text as wrapped. An empty
  // title adds neither height nor gap.
  double th = title_.empty() ? 0 : render::TextMeasurer::sizeWithFont(title_, titleLabel_->font(), {inner, 100000}).height;
  titleLabel_->setFrame({kInset, y, inner, th});
  if (th > 0) y += th + 12;
  for (int i = 0; i < static_cast<int>(buttons().size()); ++i) {
    if (i == cancelButtonIndex()) y += 6;  // the cancel button stands apart
    buttons()[i]->setFrame({kInset, y, inner, kButtonHeight});
    y += kButtonHeight + kGap;
  }
  // The trailing kGap plus these 12 points leave 20 below the last button.
  double height = y + 12;
  panel_ = {0, b.height - height, b.width, height};
  titleLabel_->setFrame(titleLabel_->frame().offsetBy(0, panel_.y));
  for (const auto& button : buttons()) button->setFrame(button->frame().offsetBy(0, panel_.y));
}

void ActionSheet::draw(render::Canvas& canvas) const {
  drawDimming(canvas, 0.3);
  Color panel = style_ == ActionSheetStyle::BlackOpaque        ? Color::black()
                : style_ == ActionSheetStyle::BlackTranslucent ? Color{0, 0, 0, 0.8}
                                                               : Color::rgb(88, 98, 116, 0.92);
  canvas.fillRect(panel_, panel);
  canvas.fillRect({panel_.x, panel_.y, panel_.width, 1}, Color{1, 1, 1, 0.3});
  for (int i = 0; i < static_cast<int>(buttons().size()); ++i) {
    const auto& button = buttons()[i];
    // The destructive colour is tested first, then cancel; the highlight below overrides both.
    Color fill = i == destructiveIndex_ ? kDestructive : i == cancelButtonIndex() ? kCancel : Color::white();
    if (button->isHighlighted()) fill = Color::rgb(36, 112, 216);
    canvas.fillRoundedRect(button->frame(), 9, fill);
    canvas.strokeRoundedRect(button->frame(), 9, Color{0, 0, 0, 0.5}, 1);
  }
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  Window* window = view ? view->window() : nullptr;
  // Falls back to the key window when the view is null or not in a window; with no window at all,
  // nothing is shown.
  if (!window) window = Window::keyWindow();
  if (window) present(*window, "ActionSheet.show", 0.3);
}

void ActionSheet::notify(Event event, int index) {
  // The locked pointer keeps the delegate alive through its callback. If it is already gone, the
  // event is dropped. The index is not used for the two presentation events.
  auto d = delegate();
  if (!d) return;
  switch (event) {
    case Event::WillPresent: d->willPresentActionSheet(*this); break;
    case Event::DidPresent: d->didPresentActionSheet(*this); break;
    case Event::Clicked: d->actionSheetClickedButtonAtIndex(*this, index); break;
    case Event::WillDismiss: d->actionSheetWillDismissWithButtonIndex(*this, index); break;
    case Event::DidDismiss: d->actionSheetDidDismissWithButtonIndex(*this, index); break;
  }
}

}  // namespace platform::ui
