#pragma once
// A bar that fills from the left with the progress (0 … 1).

#include "platform/ui/views/View.h"

namespace platform::ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
 public:
  explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

  ProgressViewStyle style() const { return style_; }
  double progress() const { return progress_; }
  void setProgress(double progress);

  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "ProgressView"; }

 private:
  ProgressViewStyle style_;
  double progress_ = 0;
};

}  // namespace platform::ui
