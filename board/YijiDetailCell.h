#pragma once
// One board item on the detail screen: its title in the section's colour over its
// explanation, as high as the explanation needs.

#include <memory>
#include <string>

#include "platform/render/Image.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

class YijiDetailCell : public platform::ui::TableViewCell {
 public:
  static constexpr double kTextWidth = 295;

  YijiDetailCell();

  // A 320 × 3 ground picture that keeps its edge rows when stretched in height.
  static std::shared_ptr<platform::render::Image> stretchedVertically(const char* picture);
  // The height of a row for this explanation.
  static double rowHeight(const std::string& desc);
  void setItem(const std::string& title, const std::string& desc, const platform::ui::Color& color);

  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(std::string_view action) const override;
  // The screen does the work: the action goes on along the chain.
  void performAction(std::string_view action) override;

  std::string title, desc;
  platform::ui::Color color;
  std::shared_ptr<platform::ui::Label> descTitle, descContent;
};

}  // namespace tavemo
