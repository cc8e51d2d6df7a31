#pragma once
// A row of segments with titles (or pictures); choosing one sends value-changed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/ui/controls/Control.h"

namespace platform::ui {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> titles = {});
  SegmentedControl(std::vector<std::string> titles, const Rect& frame);

  int numberOfSegments() const { return static_cast<int>(segments_.size()); }
  void insertSegment(const std::string& title, int index);
  void removeSegment(int index);
  void removeAllSegments();
  std::string titleForSegment(int index) const;
  void setTitle(const std::string& title, int index);
  void setImage(std::shared_ptr<render::Image> image, int index);
  void setEnabled(bool enabled, int index);
  bool isEnabledForSegment(int index) const;
  // 0: shared equally with the other automatic segments.
  void setWidth(double width, int index);

  // Setting it in code sends nothing; a touch sends value-changed.
  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  SegmentedControlStyle segmentedControlStyle() const { return style_; }
  void setSegmentedControlStyle(SegmentedControlStyle style);
  const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> color);
  const render::Font& font() const { return font_; }
  void setFont(render::Font font);

  Rect rectForSegment(int index) const;
  int segmentAtPoint(Point point) const;

  void draw(render::Canvas& canvas) const override;
  std::string displayedText() const override;
  const char* className() const override { return "SegmentedControl"; }
  // "tap", and "choose" a segment by index or title (a finger on that segment).
  DriverActions driverActions() override;
  // The chosen segment's index; "" while none is chosen.
  std::string driverValue() const override { return selected_ == kNoSegment ? "" : std::to_string(selected_); }

 protected:
  void beganTracking(const Touch& touch) override;
  void endedTracking(const Touch& touch, bool inside) override;

 private:
  struct Segment {
    std::string title;
    std::shared_ptr<render::Image> image;
    bool enabled = true;
    double width = 0;
  };
  std::vector<Segment> segments_;
  int selected_ = kNoSegment;
  int pressed_ = kNoSegment;
  bool momentary_ = false;
  SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
  std::optional<Color> tint_;
  render::Font font_ = render::Font::boldSystemFontOfSize(13);
};

}  // namespace platform::ui
