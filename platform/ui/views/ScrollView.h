#pragma once
// A view whose content is larger than itself: content size, offset and insets, paging,
// bounces, deceleration and indicators, with the delegate told about scrolling, dragging,
// decelerating and animated scrolls. An animated scroll or a deceleration moves the offset
// to its end at once; the end callback follows on the main run loop after its duration.

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
};

enum class ScrollIndicatorStyle { Default, Black, White };

class ScrollView : public View {
 public:
  static constexpr double kDecelerationRateNormal = 0.998;
  static constexpr double kDecelerationRateFast = 0.99;
  // Animated scrolls and paging settle in this time.
  static constexpr double kScrollAnimationDuration = 0.3;

  ScrollView();
  explicit ScrollView(const Rect& frame);
  ~ScrollView() override;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return boundsOrigin(); }
  void setContentOffset(Point offset);
  void setContentOffset(Point offset, bool animated);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets);
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
  // Scrolls as little as needed to show `rect` (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);
  void scrollToTop(bool animated);

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool paging) { paging_ = paging; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  ScrollIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
  void setIndicatorStyle(ScrollIndicatorStyle style) { indicatorStyle_ = style; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool s) { scrollsToTop_ = s; }

  // Not retained.
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isScrollingAnimated() const { return animationEnd_ != 0; }

  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Whether a drag along that axis moves the content.
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // A finger dragging the content: translation since the drag began, velocity in points
  // per second when it lifts. The window (and the test driver) call these.
  void beginDragging();
  void dragBy(Point translation);
  void endDragging(Point velocity);

  void drawOverlay(render::Canvas& canvas) const override;
  const char* className() const override { return "ScrollView"; }
  // "scroll to" a content offset ("x,y"), "drag" the content by a finger's move ("dx,dy").
  DriverActions driverActions() override;

 protected:
  // After every change of the offset, before the delegate hears of it.
  virtual void contentOffsetChanged() { setNeedsLayout(); }
  void moveContent(Point offset);
  Point clamped(Point offset) const;
  // Where the content comes to rest after a drag lifted with this finger velocity (wheels
  // snap it to their rows).
  virtual Point settleTarget(Point velocity) const;

 private:
  void cancelPending();

  Size contentSize_;
  EdgeInsets contentInset_, indicatorInsets_;
  bool paging_ = false;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::Default;
  double decelerationRate_ = kDecelerationRateNormal;
  bool scrollsToTop_ = true;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
  bool dragging_ = false;
  bool decelerating_ = false;
  Point dragStart_;
  RunLoop::CallId decelerationEnd_ = 0;
  RunLoop::CallId animationEnd_ = 0;
};

}  // namespace platform::ui
