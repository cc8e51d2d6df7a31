#pragma once
// The base of alerts and action sheets: a view over the whole window that dims what lies
// under it, shows numbered buttons, tells its delegate about presentation, the button chosen
// and dismissal, and goes away when a button is chosen. The subclasses decide the numbering
// (which index the cancel button takes), the look and the delegate's interface.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class Window;

class ButtonOverlayView : public View {
 public:
  // Answers the new button's index.
  int addButtonWithTitle(const std::string& title);
  int numberOfButtons() const { return static_cast<int>(titles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelIndex_; }
  // The first button that is neither the cancel button nor a special one (-1: none).
  int firstOtherButtonIndex() const;
  // The button shown for an index (while visible).
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

  // "choose button" by index or title.
  DriverActions driverActions() override;

 protected:
  enum class Event { WillPresent, DidPresent, Clicked, WillDismiss, DidDismiss };

  ButtonOverlayView();
  // Numbering, set up by the subclass's constructor.
  std::vector<std::string>& titles() { return titles_; }
  void setCancelButtonIndex(int index) { cancelIndex_ = index; }
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  // Special buttons (the destructive one) are not "other" buttons.
  virtual bool isSpecialButton(int index) const { return false; }

  // Shows the overlay over the window, above every other view; nothing when already shown.
  void present(Window& window, const char* animationName, double duration);
  // Hooks: the subclass styles each button, tells its delegate, and adjusts its siblings.
  virtual void styleButton(Button& button, int index) = 0;
  virtual void notify(Event event, int buttonIndex) = 0;
  virtual void willAppear(Window& window) {}
  virtual void didLeave(Window& window) {}
  // The dimming over what lies below.
  void drawDimming(render::Canvas& canvas, double opacity) const;

 private:
  void rebuild();
  void buttonTapped(int index);

  std::vector<std::string> titles_;
  int cancelIndex_ = -1;
  bool visible_ = false;
  const char* animationName_ = "ButtonOverlayView";
  double duration_ = 0.2;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform::ui
