#pragma once
// A sheet of choices rising from the bottom of the window. Buttons are numbered as the phone
// numbers them: the destructive button (when there is one) is 0, then the other buttons in
// order, and the cancel button last.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ButtonOverlayView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) {}
  virtual void willPresentActionSheet(ActionSheet& actionSheet) {}
  virtual void didPresentActionSheet(ActionSheet& actionSheet) {}
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& actionSheet, int buttonIndex) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public ButtonOverlayView {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  ActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(ActionSheetStyle style);

  int destructiveButtonIndex() const { return destructiveIndex_; }

  // Shown over the window of `view` (or the key window).
  void showInView(const std::shared_ptr<View>& view);

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "ActionSheet"; }

 protected:
  bool isSpecialButton(int index) const override { return index == destructiveIndex_; }
  void styleButton(Button& button, int index) override;
  void notify(Event event, int buttonIndex) override;

 private:
  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  int destructiveIndex_ = -1;
  ActionSheetStyle style_ = ActionSheetStyle::Automatic;
  Rect panel_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform::ui
