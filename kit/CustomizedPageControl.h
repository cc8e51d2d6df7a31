#pragma once
// The app's own page dots: 7-point dots 14 points apart, centred in the bounds, the current
// one in its own colour. A tap on the row of dots picks the dot under it and tells the delegate.

#include <memory>

#include "platform/ui/views/View.h"

namespace tavemo {

class CustomizedPageControl;

class PageControlDelegate {
 public:
  virtual ~PageControlDelegate() = default;
  virtual void pageControlPageDidChange(CustomizedPageControl& pageControl) {}
};

class CustomizedPageControl : public platform::ui::View {
 public:
  static constexpr double kDotDiameter = 7;
  static constexpr double kDotSpacing = 7;
  // From one dot's left edge to the next one's.
  static constexpr double kDotPitch = kDotDiameter + kDotSpacing;

  explicit CustomizedPageControl(const platform::ui::Rect& frame);

  int numberOfPages() const { return numberOfPages_; }
  // Never below 0; the current page is clamped again.
  void setNumberOfPages(int pages);
  int currentPage() const { return currentPage_; }
  // Kept within 0 … numberOfPages − 1 (0 when there are no pages).
  void setCurrentPage(int page);

  const platform::ui::Color& dotColorCurrentPage() const { return dotColorCurrentPage_; }
  void setDotColorCurrentPage(const platform::ui::Color& color);
  const platform::ui::Color& dotColorOtherPage() const { return dotColorOtherPage_; }
  void setDotColorOtherPage(const platform::ui::Color& color);

  // Not retained.
  void setDelegate(std::weak_ptr<PageControlDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<PageControlDelegate> delegate() const { return delegate_.lock(); }

  // Where dot `page` is drawn, in bounds coordinates.
  platform::ui::Rect dotRect(int page) const;

  void draw(platform::render::Canvas& canvas) const override;
  void touchesBegan(const platform::ui::Touch& touch) override;
  const char* className() const override { return "CustomizedPageControl"; }
  // "choose" a page: a tap on that dot.
  platform::ui::DriverActions driverActions() override;
  std::string driverValue() const override { return std::to_string(currentPage_); }

 private:
  int clampedPage(int page) const;

  int numberOfPages_ = 0;
  int currentPage_ = 0;
  // The system's light grey, and grey 0.8.
  platform::ui::Color dotColorCurrentPage_{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1};
  platform::ui::Color dotColorOtherPage_{0.8, 0.8, 0.8, 1};
  std::weak_ptr<PageControlDelegate> delegate_;
};

}  // namespace tavemo
