#pragma once
// The screen: the root controller's view tree, alerts and sheets over it, the status bar on
// top. The shell (or the test driver) hands it touches, typed text and keys; it hit-tests
// touches, counts taps, turns drags into scrolling and keeps the first responder.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"

namespace platform::render {
class Canvas;
}

namespace platform::ui {

class ScrollView;
class ViewController;

enum class Key { Return, Backspace, Escape, Tab, Left, Right, Up, Down };

class Window : public View {
 public:
  static constexpr double kStatusBarHeight = 20;
  // A finger that moves further than this is dragging, not tapping.
  static constexpr double kDragThreshold = 10;
  // Taps this close in time and place count as one multiple tap.
  static constexpr double kMultiTapInterval = 0.35;

  // The keyboard rises over the bottom of the window while a text field has the focus.
  static constexpr double kKeyboardHeight = 216;
  static constexpr double kKeyboardAnimationDuration = 0.25;
  // Posted on the default centre with the keyboard's frame (a Rect, window coordinates) under
  // kKeyboardFrameKey and the animation's duration (a double) under kKeyboardDurationKey.
  static constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
  static constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
  static constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
  static constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
  static constexpr const char* kKeyboardFrameKey = "UIKeyboardFrameEndUserInfoKey";
  static constexpr const char* kKeyboardDurationKey = "UIKeyboardAnimationDurationUserInfoKey";

  explicit Window(const Rect& frame = Screen::bounds());
  ~Window() override;

  const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
  // Replaces the whole screen tree (and anything it presented).
  void setRootViewController(std::shared_ptr<ViewController> controller);
  void makeKeyAndVisible();
  bool isKeyWindow() const { return keyWindow() == this; }
  bool isVisible() const { return visible_; }
  static Window* keyWindow();

  // Where a controller's view goes when it fills the window: under the status bar, or the
  // whole screen for full-screen layouts and navigation controllers; above the keyboard
  // while it shows (a navigation controller keeps the whole screen and shrinks its content).
  Rect frameForControllerView(const ViewController& controller) const;
  // The same for a window of the screen's size that is not there yet.
  static Rect defaultFrameForControllerView(const ViewController& controller);
  // Modal presentation: the presented screen's view takes the place of its presenter's.
  void presentControllerView(ViewController& presenter, ViewController& presented);
  void dismissControllerView(ViewController& presenter, ViewController& presented);
  // The status bar was shown or hidden: screens filling the window are laid out again.
  void statusBarChanged();
  // Screens filling the window take their frames again.
  void layoutControllerViews();

  // First responder (the text field that receives typing).
  std::shared_ptr<View> firstResponder() const;
  // Makes `view` first responder once the current one agreed to resign.
  bool makeFirstResponder(const std::shared_ptr<View>& view);
  void firstResponderResigned(const View* view);
  // A view is leaving the window: a first responder inside it loses the focus, and the
  // keyboard goes down.
  void willRemoveFromWindow(const View& view);
  bool isKeyboardVisible() const { return keyboardShown_; }
  // Window coordinates; empty while the keyboard is down.
  Rect keyboardFrame() const;

  // Input (window coordinates in points).
  void sendTouch(TouchPhase phase, Point location);
  bool isTouching() const { return touching_; }
  bool insertText(const std::string& text);
  // Left and Right move the insertion point; Tab moves the focus to the next field.
  bool sendKey(Key key);
  // An input method's text being composed.
  bool setMarkedText(const std::string& text);

  // Alerts and action sheets: above every other view.
  void addOverlay(const std::shared_ptr<View>& view);
  void removeOverlay(const View* view);
  const std::vector<std::shared_ptr<View>>& overlays() const { return overlays_; }

  // Lays out what needs it, then paints the views and the status bar: animations at their
  // current point, or (for snapshots) everything in its final state.
  void paint(render::Canvas& canvas, bool showAnimations = true);
  void drawOverlay(render::Canvas& canvas) const override;
  const char* className() const override { return "Window"; }

 protected:
  void didAddSubview(View& subview) override;

 private:
  void beginPan(const std::shared_ptr<ScrollView>& scrollView);
  std::shared_ptr<ScrollView> scrollViewFor(double dx, double dy) const;
  void scrollToTopFromStatusBar();
  void setKeyboardShown(bool shown);
  bool focusNextField(const std::shared_ptr<View>& current);

  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  std::weak_ptr<View> firstResponder_;
  bool keyboardShown_ = false;
  bool switchingResponder_ = false;
  std::vector<std::shared_ptr<View>> overlays_;

  // The touch in progress.
  bool touching_ = false;
  bool statusBarTouch_ = false;
  std::shared_ptr<View> touchView_;
  Touch touch_;
  Point touchStart_;
  std::shared_ptr<ScrollView> pan_;
  Point panStart_;
  Point velocity_;
  double lastMoveTime_ = 0;
  double lastTapTime_ = -1;
  Point lastTapPoint_;
  int lastTapCount_ = 0;
};

}  // namespace platform::ui
