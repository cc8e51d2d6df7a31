/*
 * Keeps a bar's style, tint and items as the state behind its own layoutSubviews and draw.
 */
#pragma once
// A bar of items along the bottom of a screen; flexible spaces share what is left over.

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/BarStyle.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;

  Toolbar();
  explicit Toolbar(const Rect& frame);

  BarStyle barStyle() const { return barStyle_; }
  void setBarStyle(BarStyle style);
  // BlackTranslucent counts as translucent even while translucent_ is false, so the answer depends
  // on both fields.
  bool isTranslucent() const { return translucent_ || barStyle_ == BarStyle::BlackTranslucent; }
  void setTranslucent(bool translucent);
  // An empty optional means that no tint is set.
  const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> tint);
  // This refers to the toolbar's own list, so a caller that needs the items for longer than the
  // toolbar lives must copy them.
  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  const char* className() const override { return "Toolbar"; }

 private:
  BarStyle barStyle_ = BarStyle::Default;
  bool translucent_ = false;
  std::optional<Color> tint_;
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> placed_;
};

}  // namespace platform::ui
