#pragma once
// The progress overlay: a dark rounded box with a spinner (and an optional line of text)
// over the whole of a view, taking its touches while it shows. Hiding fades it out; once
// hidden it leaves its superview (unless told not to) and tells its delegate.

#include <memory>
#include <string>

#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ProgressHUD;

class ProgressHUDDelegate {
 public:
  virtual ~ProgressHUDDelegate() = default;
  virtual void hudWasHidden(ProgressHUD& hud) {}
};

class ProgressHUD : public View {
 public:
  static constexpr double kFadeDuration = 0.3;

  // Made over the whole of `view` and added to it, not shown yet.
  static std::shared_ptr<ProgressHUD> over(const std::shared_ptr<View>& view);

  ProgressHUD();

  const std::string& labelText() const { return label_->text(); }
  void setLabelText(std::string text);
  void setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) { delegate_ = std::move(delegate); }
  bool removesFromSuperviewOnHide() const { return removeOnHide_; }
  void setRemovesFromSuperviewOnHide(bool removes) { removeOnHide_ = removes; }

  void show(bool animated);
  void hide(bool animated);
  bool isShowing() const { return showing_; }

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "ProgressHUD"; }

 private:
  void finishHiding();

  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<Label> label_;
  std::weak_ptr<ProgressHUDDelegate> delegate_;
  bool removeOnHide_ = true;
  bool showing_ = false;
  int generation_ = 0;
  Rect box_;
};

}  // namespace platform::ui
