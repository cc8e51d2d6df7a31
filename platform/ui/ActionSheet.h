#pragma once
// A sheet of choices rising from the bottom of the window. Buttons are numbered as the phone
// numbers them: the destructive button (when there is one) is 0, then the other buttons in
// order, and the cancel button last.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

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

class ActionSheet : public View {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  ActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(ActionSheetStyle style);

  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  int firstOtherButtonIndex() const;
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  // Shown over the window of `view` (or the key window).
  void showInView(const std::shared_ptr<View>& view);
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
  bool isVisible() const { return visible_; }

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "ActionSheet"; }
  // "choose button" by index or title.
  DriverActions driverActions() override;

 private:
  void buttonTapped(int index);
  void rebuild();

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> titles_;
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  ActionSheetStyle style_ = ActionSheetStyle::Automatic;
  bool visible_ = false;
  Rect panel_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform::ui
