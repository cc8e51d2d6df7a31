#pragma once
// A rectangle of the retained view tree, in points. Views are held by std::shared_ptr:
// a superview owns its subviews, a subview knows its superview weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/Animation.h"
#include "platform/ui/views/DriverAction.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Responder.h"

namespace platform::render {
class Canvas;
class Image;
}  // namespace platform::render

namespace platform::ui {

class ViewController;
class Window;

// Moves on with every change that alters what is on screen; a window shell repaints when it did.
std::uint64_t displayRevision();
void noteDisplayChange();

// How a view follows a change of its superview's size.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Geometry. The frame lies in the superview's bounds coordinates; the bounds origin is
  // where this view's own content starts (a scroll view's content offset).
  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame);
  Rect bounds() const { return {boundsOrigin_.x, boundsOrigin_.y, frame_.width, frame_.height}; }
  Point boundsOrigin() const { return boundsOrigin_; }
  Point center() const { return {frame_.x + frame_.width / 2, frame_.y + frame_.height / 2}; }
  void setCenter(Point center);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color);
  // A picture repeated over the background (drawn over the background colour).
  const std::shared_ptr<render::Image>& backgroundPatternImage() const { return backgroundPattern_; }
  void setBackgroundPatternImage(std::shared_ptr<render::Image> image);
  // Rounds the background's corners, and the clip when the view clips to its bounds.
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  // The layer's shadow, drawn under the view's content; none while the opacity is 0. An opaque
  // view casts its (rounded) rectangle; any other view casts a blurred copy of what it draws.
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color);
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
  void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }

  // The tree.
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  void addSubview(const std::shared_ptr<View>& view);
  void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
  void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
  void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  // This view or the first descendant (depth first, in subview order) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);
  bool isDescendantOf(const View* ancestor) const;
  Window* window() const;

  // Layout.
  virtual Size sizeThatFits(Size size) const { return frame_.size(); }
  void sizeToFit();
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs layoutSubviews for this view and every descendant that asked for it.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}

  // Drawing: the view's own content in bounds coordinates, over its background and under
  // its subviews. The painter walks the tree (Painter.h).
  virtual void draw(render::Canvas& canvas) const {}
  // Whether the painter fills the background colour over the bounds (grouped cells paint their own shape).
  virtual bool fillsBackgroundColor() const { return true; }
  // Drawn over the subviews (scroll indicators).
  virtual void drawOverlay(render::Canvas& canvas) const {}
  void setNeedsDisplay();

  // Hit testing in this view's bounds coordinates: the deepest visible, interactive view.
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // Points between views (nullptr: window coordinates).
  Point convertPoint(Point point, const View* to) const;
  Point convertPointFrom(Point point, const View* from) const;
  Rect convertRect(const Rect& rect, const View* to) const;

  // Text the view itself shows (labels, buttons, fields), for the test driver.
  virtual std::string displayedText() const { return {}; }
  virtual const char* className() const { return "View"; }
  // What a person can do with this view, by name (DriverAction.h). Plain views offer nothing.
  virtual DriverActions driverActions() { return {}; }
  // The view's current value as a person reads it ("" for none): a field's text, the chosen
  // segment's index. Drivers match on it.
  virtual std::string driverValue() const { return {}; }

  // Cells pass their highlight to the labels and pictures inside them.
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  bool isHighlighted() const { return highlighted_; }

  Responder* nextResponder() const override;
  // The controller whose root view this is, if any.
  ViewController* viewController() const { return controller_; }

  // Animation blocks, as the toolkit's view class offers them (see Animation.h).
  static void beginAnimations(const std::string& name) { Animator::shared().begin(name); }
  static void setAnimationDuration(double seconds) { Animator::shared().setDuration(seconds); }
  static void setAnimationDelay(double seconds) { Animator::shared().setDelay(seconds); }
  static void setAnimationCurve(AnimationCurve curve) { Animator::shared().setCurve(curve); }
  static void setAnimationTransition(AnimationTransition transition, const std::shared_ptr<View>& view, bool cache) {
    Animator::shared().setTransition(transition, view, cache);
  }
  static void setAnimationDidStop(std::function<void()> callback) { Animator::shared().setDidStop(std::move(callback)); }
  static void commitAnimations() { Animator::shared().commit(); }
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool)> completion = {}) {
    Animator::shared().animate(duration, 0, AnimationCurve::EaseInOut, changes, std::move(completion));
  }

 protected:
  virtual void didAddSubview(View& subview) {}
  virtual void willRemoveSubview(View& subview) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  // After the bounds size changed (before autoresizing has run on the subviews).
  virtual void boundsSizeChanged(Size oldSize) {}
  // Scroll views move their content through the bounds origin.
  void setBoundsOrigin(Point origin);
  // Subviews added in a constructor get their back links when the view is attached; a root
  // view that is never attached calls this itself.
  void repairLinks();

 private:
  friend class ViewController;
  void attach(const std::shared_ptr<View>& view, std::size_t index);
  void detachChild(View& child);
  void notifyMovedToWindow();
  void autoresizeSubviews(Size oldSize);

  Rect frame_;
  Point boundsOrigin_;
  unsigned autoresizingMask_ = AutoresizingNone;
  int tag_ = 0;
  double alpha_ = 1;
  bool hidden_ = false;
  Color backgroundColor_ = Color::clear();
  std::shared_ptr<render::Image> backgroundPattern_;
  double cornerRadius_ = 0;
  bool clipsToBounds_ = false;
  Color shadowColor_ = Color::black();
  double shadowOpacity_ = 0;
  Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  bool userInteractionEnabled_ = true;
  bool exclusiveTouch_ = false;
  bool multipleTouchEnabled_ = false;
  bool highlighted_ = false;
  bool needsLayout_ = true;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
  ViewController* controller_ = nullptr;
};

}  // namespace platform::ui
