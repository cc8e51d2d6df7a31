#pragma once
// The bar over a navigation stack: the top item's title (or title view) and items, and a
// back button to the item below. Views an app adds to the bar itself stay where they are.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarItemButton.h"
#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace platform::ui {


class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;

  NavigationBar();
  explicit NavigationBar(const Rect& frame);
  ~NavigationBar() override;

  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  bool isTranslucent() const { return translucent_ || barStyle_ == BarStyle::BlackTranslucent; }
  void setTranslucent(bool translucent);
  const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> tint);
  // Drawn stretched over the whole bar instead of its own gradient.
  const std::shared_ptr<render::Image>& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(std::shared_ptr<render::Image> image);

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<NavigationItem> backItem() const;
  void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated);
  std::shared_ptr<NavigationItem> popNavigationItem(bool animated);
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated);

  // Run when the back button is tapped (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
  // The back button while one shows.
  std::shared_ptr<BarItemButton> backButton() const;
  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "NavigationBar"; }

 private:
  void watch(const std::shared_ptr<NavigationItem>& item);
  void itemsChanged();

  BarStyle barStyle_ = BarStyle::Default;
  bool translucent_ = false;
  std::optional<Color> tint_;
  std::shared_ptr<render::Image> backgroundImage_;
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::function<void()> backAction_;
  std::shared_ptr<BarItemButton> backButton_;
  std::shared_ptr<Label> titleLabel_;
  // The views of the top item this bar placed (and may take away again).
  std::vector<std::shared_ptr<View>> placed_;
};

}  // namespace platform::ui
