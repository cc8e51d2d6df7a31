/*
 * Shows a titled message box with buttons in the middle of the window and reports events to a
 * delegate. layoutSubviews() measures the texts, limits the message to the room the buttons leave,
 * and records the box that draw() paints. Buttons keep their index in the title list, while
 * displayOrder() decides where each one appears. Alerts can stack on one window: willAppear()
 * hides the others, and didLeave() brings the topmost remaining one back.
 */
#include "platform/ui/controllers/AlertView.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace platform::ui {

namespace {
constexpr double kBoxWidth = 284;
constexpr double kInset = 12;
constexpr double kButtonHeight = 43;
constexpr double kGap = 8;
const Color kBoxColor = Color::rgb(8, 28, 80, 0.96);

// Empty text counts as zero height, which the layout uses to drop the gap after it as well. The
// height of 100000 is effectively no limit.
double measure(const std::string& text, const Font& font, double width) {
  if (text.empty()) return 0;
  return render::TextMeasurer::sizeWithFont(text, font, {width, 100000}).height;
}

// The topmost alert left on the window shows again when the one above it goes.
void revealTopAlert(Window& window) {
  // Walked from the back, where the topmost overlay is. Overlays that are not alerts are passed
  // over, and the search stops at the first alert, so those beneath stay hidden.
  const auto& overlays = window.overlays();
  for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
    if (auto* alert = dynamic_cast<AlertView*>(it->get())) {
      alert->setHidden(false);
      return;
    }
}
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // Cancel takes index 0 and the other buttons follow from 1; without a cancel title the others
  // start at 0.
  if (cancelButtonTitle) {
    titles().push_back(*cancelButtonTitle);
    setCancelButtonIndex(0);
  }
  for (auto& t : otherButtonTitles) titles().push_back(std::move(t));
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystemFontOfSize(18));
  titleLabel_->setTextColor(Color::white());
  titleLabel_->setShadowColor(Color{0, 0, 0, 0.5});
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(Font::systemFontOfSize(16));
  messageLabel_->setTextColor(Color::white());
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  // A message too long for the screen scrolls inside the box.
  messageScroll_ = std::make_shared<ScrollView>();
  messageScroll_->setShowsHorizontalScrollIndicator(false);
  messageScroll_->setClipsToBounds(true);
  // The label lives inside the scroll view, so its frame is relative to the scrolled content and
  // not to the alert.
  messageScroll_->addSubview(messageLabel_);
  addSubview(titleLabel_);
  addSubview(messageScroll_);
}

void AlertView::setTitle(std::string title) {
  title_ = std::move(title);
  setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
  message_ = std::move(message);
  setNeedsLayout();
}

// Maps screen position to button index. Cancel 0 with others 1 and 2 gives 1, 2, 0, which puts
// cancel at the bottom of the column; cancel 0 with a single other gives 0, 1. With no cancel
// button the order is that of the indices.
std::vector<int> AlertView::displayOrder() const {
  std::vector<int> order;
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelButtonIndex()) order.push_back(i);
  if (cancelButtonIndex() >= 0) {
    if (numberOfButtons() == 2) order.insert(order.begin(), cancelButtonIndex());  // cancel on the left
    else order.push_back(cancelButtonIndex());
  }
  return order;
}

void AlertView::styleButton(Button& b, int) {
  b.setTitleFont(Font::boldSystemFontOfSize(17));
  b.setTitleColor(Color::white());
  b.setTitleShadowColor(Color{0, 0, 0, 0.5});
  b.setTitleShadowOffset({0, -1});
}

void AlertView::layoutSubviews() {
  Rect b = bounds();
  // 284 less two insets of 12 leaves 260 points for text and buttons.
  double inner = kBoxWidth - 2 * kInset;
  double y = 16;
  titleLabel_->setText(title_);
  messageLabel_->setText(message_);
  double th = measure(title_, titleLabel_->font(), inner);
  titleLabel_->setFrame({kInset, y, inner, th});
  if (th > 0) y += th + 6;
  double mh = measure(message_, messageLabel_->font(), inner);
  std::vector<int> order = displayOrder();
  // Two buttons share one row; any other number is stacked one to a row.
  const std::size_t rows = order.size() == 2 ? 1 : order.size();
  const double buttonsHeight = rows * (kButtonHeight + kGap) + 8 + 6;
  // Keeps the box 24 points from the top and bottom. In a height of 480 with the title ending at y
  // = 44 and two buttons, the buttons need 65, so room is 480 - 48 - 44 - 65 - 6 = 317. A longer
  // message fills that and makes the box 432 high, from 24 to 456.
  const double room = std::max(0.0, b.height - 48 - y - buttonsHeight - 6);
  const double shown = std::min(mh, room);
  messageLabel_->setFrame({0, 0, inner, mh});
  messageScroll_->setFrame({kInset, y, inner, shown});
  // The content keeps the full text height even when the frame is cut to the room available, and
  // that difference is what can be scrolled.
  messageScroll_->setContentSize({inner, mh});
  if (mh > 0) y += shown + 6;
  y += 6;
  if (order.size() == 2) {
    // Each is (260 - 8) / 2 = 126 wide, so the second starts at x = 146 and ends at 272, 12 short
    // of the box's edge.
    double w = (inner - kGap) / 2;
    for (std::size_t k = 0; k < 2; ++k) buttons()[order[k]]->setFrame({kInset + k * (w + kGap), y, w, kButtonHeight});
    y += kButtonHeight + kGap;
  } else {
    for (int index : order) {
      buttons()[index]->setFrame({kInset, y, inner, kButtonHeight});
      y += kButtonHeight + kGap;
    }
  }
  double height = y + 8;
  // Centred, then raised by 10 but held at least 24 from the top: a box 200 high in 480 starts at
  // 130. Frames so far are relative to the box, and the loops below shift them by its origin. The
  // message label is left out because it moves with its scroll view.
  box_ = {std::round((b.width - kBoxWidth) / 2), std::max(24.0, std::round((b.height - height) / 2) - 10), kBoxWidth,
          height};
  for (auto* v : {static_cast<View*>(titleLabel_.get()), static_cast<View*>(messageScroll_.get())})
    v->setFrame(v->frame().offsetBy(box_.x, box_.y));
  for (const auto& button : buttons()) button->setFrame(button->frame().offsetBy(box_.x, box_.y));
}

void AlertView::draw(render::Canvas& canvas) const {
  drawDimming(canvas, 0.45);
  canvas.fillRoundedRect(box_, 10, kBoxColor);
  canvas.strokeRoundedRect(box_, 10, Color{1, 1, 1, 0.85}, 2);
  for (std::size_t i = 0; i < buttons().size(); ++i) {
    const auto& button = buttons()[i];
    // A cancel button that stands alone gets the ordinary lighter fill.
    bool cancel = static_cast<int>(i) == cancelButtonIndex() && numberOfButtons() != 1;
    Color fill = cancel ? Color{0, 0, 0, 0.25} : Color{1, 1, 1, 0.18};
    if (button->isHighlighted()) fill = Color{1, 1, 1, 0.45};
    canvas.fillRoundedRect(button->frame(), 6, fill);
    canvas.strokeRoundedRect(button->frame(), 6, Color{0, 0, 0, 0.35}, 1);
  }
}

void AlertView::show() {
  // Without a key window the call does nothing.
  if (Window* window = Window::keyWindow()) present(*window, "AlertView.show", 0.2);
}

void AlertView::willAppear(Window& window) {
  // Only the newest alert shows; the ones below wait for it to go.
  for (const auto& o : window.overlays())
    if (dynamic_cast<AlertView*>(o.get())) o->setHidden(true);
  // Comes after the loop, so this alert ends up visible even if it is already among the overlays.
  // It starts fully transparent.
  setHidden(false);
  setAlpha(0);
}

// Relies on this alert having left the overlay list already; otherwise the search could find it
// again instead of the one below.
void AlertView::didLeave(Window& window) { revealTopAlert(window); }

void AlertView::notify(Event event, int index) {
  // Holding the locked pointer keeps the delegate alive until its callback returns; with no
  // delegate left, the event is dropped.
  auto d = delegate();
  if (!d) return;
  switch (event) {
    case Event::WillPresent: d->willPresentAlertView(*this); break;
    case Event::DidPresent: d->didPresentAlertView(*this); break;
    case Event::Clicked: d->alertViewClickedButtonAtIndex(*this, index); break;
    case Event::WillDismiss: d->alertViewWillDismissWithButtonIndex(*this, index); break;
    case Event::DidDismiss: d->alertViewDidDismissWithButtonIndex(*this, index); break;
  }
}

}  // namespace platform::ui
