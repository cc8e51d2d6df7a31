#include "platform/ui/controls/PickerWheel.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/Label.h"

namespace platform::ui {

namespace {
constexpr double kRowHeight = PickerView::kRowHeight;
}

PickerWheel::PickerWheel(PickerView* picker, int component) : picker_(picker), component_(component) {
  setShowsVerticalScrollIndicator(false);
  setShowsHorizontalScrollIndicator(false);
  setScrollsToTop(false);
  // A wheel of one row still takes the finger (and springs back) rather than letting a scroll
  // view around the picker move.
  setAlwaysBounceVertical(true);
  setDecelerationRate(kDecelerationRateFast);
}

void PickerWheel::setRows(const std::vector<std::string>& titles, const render::Font& font) {
  titles_ = titles;
  font_ = font;
  rows_ = static_cast<int>(titles_.size());
  updateInsets();
  setNeedsLayout();
}

void PickerWheel::layoutSubviews() {
  // Labels for the rows in sight (and one beyond each edge), reused as the wheel turns.
  double top = contentOffset().y, height = frame().height, w = frame().width;
  int first = std::max(0, static_cast<int>(std::floor(top / kRowHeight)) - 1);
  int last = std::min(rows_ - 1, static_cast<int>(std::floor((top + height) / kRowHeight)) + 1);
  std::size_t needed = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
  while (labels_.size() < needed) {
    auto label = std::make_shared<Label>();
    label->setTextAlignment(TextAlignment::Center);
    addSubview(label);
    labels_.push_back(label);
  }
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    auto& label = labels_[i];
    if (i >= needed) {
      label->setHidden(true);
      continue;
    }
    int row = first + static_cast<int>(i);
    label->setHidden(false);
    label->setText(titles_[row]);
    label->setFont(font_);
    label->setFrame({4, row * kRowHeight, std::max(0.0, w - 8), kRowHeight});
  }
}

void PickerWheel::updateInsets() {
  double pad = std::max(0.0, (frame().height - kRowHeight) / 2);
  setContentInset({pad, 0, pad, 0});
  setContentSize({frame().width, rows_ * kRowHeight});
}

void PickerWheel::boundsSizeChanged(Size oldSize) {
  int row = rowAtRest();
  updateInsets();
  if (rows_ > 0) setContentOffset(offsetForRow(row));
}

Point PickerWheel::offsetForRow(int row) const {
  return {0, std::clamp(row, 0, std::max(0, rows_ - 1)) * kRowHeight - contentInset().top};
}

int PickerWheel::rowAtRest() const {
  if (rows_ <= 0) return -1;
  double at = (contentOffset().y + contentInset().top) / kRowHeight;
  return std::clamp(static_cast<int>(std::lround(at)), 0, rows_ - 1);
}

void PickerWheel::showRow(int row, bool animated) {
  if (rows_ <= 0) return;
  setContentOffset(offsetForRow(row), animated);
}

Point PickerWheel::settleTarget(Point velocity) const {
  Point target = ScrollView::settleTarget(velocity);
  if (rows_ <= 0) return target;
  double at = std::lround((target.y + contentInset().top) / kRowHeight);
  return {target.x, std::clamp(at, 0.0, rows_ - 1.0) * kRowHeight - contentInset().top};
}

void PickerWheel::cameToRest() {
  int row = rowAtRest();
  if (row < 0) return;
  if (contentOffset() != offsetForRow(row)) setContentOffset(offsetForRow(row));
  if (picker_) picker_->wheelSettled(component_, row);
}

void PickerWheel::scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {
  if (!willDecelerate) cameToRest();
}

void PickerWheel::scrollViewDidEndDecelerating(ScrollView&) { cameToRest(); }

void PickerWheel::touchesEnded(const Touch& touch) {
  // A tap (a drag never reaches here: the window scrolls the wheel instead).
  Point p = touch.locationInView(this);
  if (rows_ <= 0 || p.y < 0) return;
  int row = static_cast<int>(std::floor(p.y / kRowHeight));
  if (row >= rows_) return;
  showRow(row, true);
  if (picker_) picker_->wheelSettled(component_, row);
}

}  // namespace platform::ui
