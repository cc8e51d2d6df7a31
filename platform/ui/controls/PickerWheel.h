#pragma once
// One column of a picker: the rows stacked in a scroll view whose content insets let the first
// and the last row reach the selection band in the middle. Only the rows in sight have labels. A drag comes to rest on
// a whole row; a tap on a row turns the wheel to it. The picker hears which row it rests on.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/ui/views/ScrollView.h"

namespace platform::ui {

class Label;
class PickerView;

class PickerWheel : public ScrollView, public ScrollViewDelegate {
 public:
  PickerWheel(PickerView* picker, int component);

  int component() const { return component_; }
  void setComponent(int component) { component_ = component; }
  // The picker is going away.
  void detach() { picker_ = nullptr; }

  void setRows(const std::vector<std::string>& titles, const render::Font& font);
  int numberOfRows() const { return rows_; }
  // The row whose middle is nearest the selection band now.
  int rowAtRest() const;
  // Content offset that puts the row in the band.
  Point offsetForRow(int row) const;
  void showRow(int row, bool animated);
  // Keeps the band in the middle after a change of height.
  void updateInsets();

  void touchesBegan(const Touch& touch) override {}
  void touchesMoved(const Touch& touch) override {}
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override {}

  void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(ScrollView& scrollView) override;
  const char* className() const override { return "PickerWheel"; }

 protected:
  Point settleTarget(Point velocity) const override;
  void boundsSizeChanged(Size oldSize) override;
  void layoutSubviews() override;

 private:
  void cameToRest();

  PickerView* picker_;
  std::vector<std::string> titles_;
  render::Font font_;
  std::vector<std::shared_ptr<Label>> labels_;
  int component_;
  int rows_ = 0;
};

}  // namespace platform::ui
