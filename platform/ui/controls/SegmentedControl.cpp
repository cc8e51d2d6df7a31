#include "platform/ui/controls/SegmentedControl.h"

#include <algorithm>

#include "platform/render/Canvas.h"
#include "platform/render/TextMeasurer.h"

namespace platform::ui {

namespace {
const Color kDefaultTint = Color::rgb(62, 119, 205);
}

SegmentedControl::SegmentedControl(std::vector<std::string> titles) {
  for (auto& t : titles) segments_.push_back(Segment{std::move(t), nullptr, true, 0});
  setFrame({0, 0, std::max(1.0, 60.0 * segments_.size()), 44});
}

SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame) : Control(frame) {
  for (auto& t : titles) segments_.push_back(Segment{std::move(t), nullptr, true, 0});
}

void SegmentedControl::insertSegment(const std::string& title, int index) {
  index = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + index, Segment{title, nullptr, true, 0});
  if (selected_ >= index) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeSegment(int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_.erase(segments_.begin() + index);
  if (selected_ == index) selected_ = kNoSegment;
  else if (selected_ > index) --selected_;
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
  setNeedsDisplay();
}

std::string SegmentedControl::titleForSegment(int index) const {
  if (index < 0 || index >= numberOfSegments()) return {};
  return segments_[index].title;
}

void SegmentedControl::setTitle(const std::string& title, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].title = title;
  segments_[index].image.reset();
  setNeedsDisplay();
}

void SegmentedControl::setImage(std::shared_ptr<render::Image> image, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].image = std::move(image);
  setNeedsDisplay();
}

void SegmentedControl::setEnabled(bool enabled, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].enabled = enabled;
  setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(int index) const {
  return index >= 0 && index < numberOfSegments() && segments_[index].enabled;
}

void SegmentedControl::setWidth(double width, int index) {
  if (index < 0 || index >= numberOfSegments()) return;
  segments_[index].width = std::max(0.0, width);
  setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
  setNeedsDisplay();
}

void SegmentedControl::setSegmentedControlStyle(SegmentedControlStyle style) {
  style_ = style;
  setNeedsDisplay();
}

void SegmentedControl::setTintColor(std::optional<Color> color) {
  tint_ = color;
  setNeedsDisplay();
}

void SegmentedControl::setFont(render::Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

Rect SegmentedControl::rectForSegment(int index) const {
  Rect b = bounds();
  int n = numberOfSegments();
  if (index < 0 || index >= n) return {};
  double fixed = 0;
  int automatic = 0;
  for (const auto& s : segments_) {
    if (s.width > 0) fixed += s.width;
    else ++automatic;
  }
  double each = automatic ? std::max(0.0, (b.width - fixed) / automatic) : 0;
  double x = b.x;
  for (int i = 0; i < index; ++i) x += segments_[i].width > 0 ? segments_[i].width : each;
  double w = segments_[index].width > 0 ? segments_[index].width : each;
  return {x, b.y, w, b.height};
}

int SegmentedControl::segmentAtPoint(Point p) const {
  for (int i = 0; i < numberOfSegments(); ++i)
    if (rectForSegment(i).contains(p)) return i;
  return kNoSegment;
}

void SegmentedControl::beganTracking(const Touch& touch) {
  int index = segmentAtPoint(touch.locationInView(this));
  if (index == kNoSegment || !segments_[index].enabled) return;
  pressed_ = index;
  if (momentary_ || index != selected_) {
    selected_ = index;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
  }
}

void SegmentedControl::endedTracking(const Touch& touch, bool inside) {
  if (momentary_ && pressed_ != kNoSegment) {
    selected_ = kNoSegment;
    setNeedsDisplay();
  }
  pressed_ = kNoSegment;
}

std::string SegmentedControl::displayedText() const {
  std::string all;
  for (const auto& s : segments_) {
    if (!all.empty()) all += " ";
    all += s.title;
  }
  return all;
}

void SegmentedControl::draw(render::Canvas& canvas) const {
  Rect b = bounds();
  int n = numberOfSegments();
  if (n == 0 || b.width <= 0) return;
  Color tint = tint_.value_or(kDefaultTint);
  bool bar = style_ == SegmentedControlStyle::Bar;
  double radius = bar ? 4 : 8;
  Color frameColor = bar ? Color{tint.r * 0.7, tint.g * 0.7, tint.b * 0.7, 1} : Color::rgb(140, 140, 140);
  canvas.fillRoundedRect(b, radius, bar ? tint : Color::white());
  for (int i = 0; i < n; ++i) {
    Rect r = rectForSegment(i);
    bool on = i == selected_;
    if (on) {
      Color fill = bar ? Color{tint.r * 0.75, tint.g * 0.75, tint.b * 0.75, 1} : tint;
      canvas.save();
      canvas.clipRect(r);
      canvas.fillRoundedRect(b, radius, fill);
      canvas.restore();
    }
    if (i > 0) canvas.drawLine({r.x, r.y}, {r.x, r.maxY()}, frameColor, 1);
    const auto& s = segments_[i];
    if (s.image) {
      Size is = s.image->size();
      canvas.drawImage(*s.image, {r.x + (r.width - is.width) / 2, r.y + (r.height - is.height) / 2, is.width, is.height});
    } else if (!s.title.empty()) {
      double line = render::TextMeasurer::lineHeight(font_);
      Color text = (on || bar) ? Color::white() : Color::rgb(80, 80, 80);
      if (!s.enabled) text.a = 0.4;
      canvas.drawText(s.title, {r.x + 4, r.y + (r.height - line) / 2, std::max(0.0, r.width - 8), line}, font_, text,
                      render::TextAlignment::Center, render::LineBreakMode::TruncateTail, 1);
    }
  }
  canvas.strokeRoundedRect(b, radius, frameColor, 1);
}

DriverActions SegmentedControl::driverActions() {
  DriverActions actions = Control::driverActions();
  std::weak_ptr<SegmentedControl> weak = std::static_pointer_cast<SegmentedControl>(shared_from_this());
  actions.push_back({"choose", [weak](DriverInput& input, const std::string& value) {
                       auto self = weak.lock();
                       if (!self) return false;
                       std::optional<int> index = parseDriverInt(value);
                       for (int i = 0; !index && i < self->numberOfSegments(); ++i)
                         if (self->titleForSegment(i) == value) index = i;
                       if (!index || *index < 0 || *index >= self->numberOfSegments()) return false;
                       Rect r = self->rectForSegment(*index);
                       return input.tapAt(*self, {r.x + r.width / 2, r.y + r.height / 2});
                     }});
  return actions;
}

}  // namespace platform::ui
