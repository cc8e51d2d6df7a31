#include "platform/ui/controls/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/ui/controls/PickerWheel.h"

namespace platform::ui {

namespace {
constexpr double kGap = 4;
// A driver's stroke moves a wheel by at most this many rows, slowly enough not to spin it on.
constexpr int kRowsPerStroke = 3;
constexpr double kStrokeSpeed = 80;  // points per second
// Longer than any deceleration of a wheel.
constexpr double kRestTime = 3;

// Turns the wheel by finger strokes until `row` rests in the band.
bool turnTo(PickerView& picker, DriverInput& input, int component, int row) {
  if (row < 0 || row >= picker.numberOfRowsInComponent(component)) return false;
  auto wheel = picker.wheel(component);
  int limit = picker.numberOfRowsInComponent(component) / kRowsPerStroke + 3;
  for (int stroke = 0; stroke < limit; ++stroke) {
    int current = picker.selectedRowInComponent(component);
    if (current == row) return true;
    int rows = std::clamp(row - current, -kRowsPerStroke, kRowsPerStroke);
    double dy = -rows * PickerView::kRowHeight;  // up brings later rows into the band
    if (!input.drag(*wheel, {0, dy}, std::abs(dy) / kStrokeSpeed)) return false;
    input.wait(kRestTime);
  }
  return picker.selectedRowInComponent(component) == row;
}
}  // namespace

PickerView::PickerView() : PickerView(Rect{0, 0, 320, kDefaultHeight}) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::rgb(40, 42, 54));
  setClipsToBounds(true);
}

PickerView::~PickerView() {
  for (auto& c : columns_) c.wheel->detach();
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadAllComponents();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
  delegate_ = std::move(delegate);
  reloadAllComponents();
}

int PickerView::numberOfRowsInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return 0;
  return static_cast<int>(columns_[component].titles.size());
}

std::string PickerView::titleForRow(int row, int component) const {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
  return columns_[component].titles[row];
}

void PickerView::reloadAllComponents() {
  auto source = dataSource();
  int n = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
  while (numberOfComponents() > n) {
    columns_.back().wheel->detach();
    columns_.back().wheel->removeFromSuperview();
    columns_.pop_back();
  }
  while (numberOfComponents() < n) {
    Column c;
    c.wheel = std::make_shared<PickerWheel>(this, numberOfComponents());
    c.wheel->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(c.wheel));
    addSubview(c.wheel);
    columns_.push_back(std::move(c));
  }
  layoutColumns();
  for (int i = 0; i < n; ++i) loadColumn(i);
}

void PickerView::reloadComponent(int component) {
  if (component < 0 || component >= numberOfComponents()) return;
  loadColumn(component);
}

void PickerView::loadColumn(int component) {
  auto source = dataSource();
  auto del = delegate();
  Column& c = columns_[component];
  int rows = source ? std::max(0, source->numberOfRowsInComponent(*this, component)) : 0;
  c.titles.clear();
  for (int r = 0; r < rows; ++r) c.titles.push_back(del ? del->titleForRow(*this, r, component) : std::string());
  c.wheel->setRows(c.titles, font_);
  // The selection stays where it was when that row still exists, else the nearest row.
  c.selected = rows == 0 ? -1 : std::clamp(c.selected, 0, rows - 1);
  if (c.selected >= 0) c.wheel->showRow(c.selected, false);
  setNeedsDisplay();
}

void PickerView::layoutColumns() {
  int n = numberOfComponents();
  if (n == 0) return;
  Rect b = bounds();
  double inner = std::max(0.0, b.width - 2 * kInset - kGap * (n - 1));
  std::vector<double> widths(n, 0);
  double fixed = 0;
  int shared = 0;
  if (auto del = delegate())
    for (int i = 0; i < n; ++i) widths[i] = std::max(0.0, del->widthForComponent(*this, i));
  for (double w : widths) {
    if (w > 0) fixed += w;
    else ++shared;
  }
  double each = shared ? std::max(0.0, (inner - fixed) / shared) : 0;
  double x = kInset;
  for (int i = 0; i < n; ++i) {
    double w = widths[i] > 0 ? widths[i] : each;
    auto& wheel = columns_[i].wheel;
    Rect f{x, kInset, w, std::max(0.0, b.height - 2 * kInset)};
    if (wheel->frame() != f) {
      wheel->setFrame(f);
      wheel->updateInsets();
      if (columns_[i].selected >= 0) wheel->showRow(columns_[i].selected, false);
    }
    x += w + kGap;
  }
}

void PickerView::layoutSubviews() { layoutColumns(); }

int PickerView::selectedRowInComponent(int component) const {
  if (component < 0 || component >= numberOfComponents()) return -1;
  return columns_[component].selected;
}

void PickerView::selectRow(int row, int component, bool animated) {
  int rows = numberOfRowsInComponent(component);
  if (rows == 0) return;
  Column& c = columns_[component];
  c.selected = std::clamp(row, 0, rows - 1);
  c.wheel->showRow(c.selected, animated);
  setNeedsDisplay();
}

void PickerView::wheelSettled(int component, int row) {
  if (component < 0 || component >= numberOfComponents()) return;
  if (row < 0 || row >= numberOfRowsInComponent(component)) return;
  auto self = weak_from_this().lock();
  Column& c = columns_[component];
  if (c.selected == row) return;
  c.selected = row;
  setNeedsDisplay();
  if (reloadsLater_)
    for (int later = component + 1; later < numberOfComponents(); ++later) {
      loadColumn(later);
      selectRow(0, later, false);
    }
  if (auto del = delegate()) del->didSelectRow(*this, row, component);
}

void PickerView::setShowsSelectionIndicator(bool shows) {
  showsSelectionIndicator_ = shows;
  setNeedsDisplay();
}

void PickerView::setFont(render::Font font) {
  font_ = std::move(font);
  for (int i = 0; i < numberOfComponents(); ++i) columns_[i].wheel->setRows(columns_[i].titles, font_);
}

std::shared_ptr<ScrollView> PickerView::wheel(int component) const {
  if (component < 0 || component >= numberOfComponents()) return nullptr;
  return columns_[component].wheel;
}

Rect PickerView::selectionBand() const {
  Rect b = bounds();
  return {b.x, b.y + (b.height - kRowHeight) / 2, b.width, kRowHeight};
}

void PickerView::draw(render::Canvas& canvas) const {
  // The wheels' faces.
  for (const auto& c : columns_) canvas.fillRoundedRect(c.wheel->frame(), 4, Color::rgb(246, 246, 246));
}

void PickerView::drawOverlay(render::Canvas& canvas) const {
  // Shading towards the wheels' rims, and the band over the chosen rows.
  Rect b = bounds();
  double fade = (b.height - kRowHeight) / 2;
  for (const auto& c : columns_) {
    Rect f = c.wheel->frame();
    canvas.fillRect({f.x, f.y, f.width, std::min(24.0, fade)}, Color{0, 0, 0, 0.12});
    canvas.fillRect({f.x, f.maxY() - std::min(24.0, fade), f.width, std::min(24.0, fade)}, Color{0, 0, 0, 0.12});
  }
  if (!showsSelectionIndicator_) return;
  Rect band = selectionBand();
  band.x += kInset - 3;
  band.width -= 2 * (kInset - 3);
  canvas.fillRect(band, Color{0.55, 0.6, 0.85, 0.35});
  canvas.strokeRect(band, Color{0.35, 0.4, 0.6, 0.8}, 1);
}

DriverActions PickerView::driverActions() {
  std::weak_ptr<PickerView> weak = std::static_pointer_cast<PickerView>(shared_from_this());
  return {{"choose row", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             auto at = parseDriverIndexPath(value);
             return self && at && turnTo(*self, input, at->section, at->row);
           }},
          {"choose", [weak](DriverInput& input, const std::string& value) {
             auto self = weak.lock();
             std::size_t comma = value.find(',');
             auto component = parseDriverInt(value.substr(0, comma));
             if (!self || comma == std::string::npos || !component) return false;
             std::string title = value.substr(comma + 1);
             for (int r = 0; r < self->numberOfRowsInComponent(*component); ++r)
               if (self->titleForRow(r, *component) == title) return turnTo(*self, input, *component, r);
             return false;
           }}};
}

std::string PickerView::driverValue() const {
  std::string value;
  for (int i = 0; i < numberOfComponents(); ++i) value += (i ? "," : "") + std::to_string(columns_[i].selected);
  return value;
}

std::string PickerView::displayedText() const {
  std::string all;
  for (int i = 0; i < numberOfComponents(); ++i) {
    std::string t = titleForRow(columns_[i].selected, i);
    if (t.empty()) continue;
    if (!all.empty()) all += " ";
    all += t;
  }
  return all;
}

}  // namespace platform::ui
