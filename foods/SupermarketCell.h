#pragma once
// One food row, 80 high: icon, name and a strip of coloured tags.

#include <memory>

#include "common/Json.h"
#include "foods/SuperMarket.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/IndexPath.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

class SupermarketCell : public platform::ui::TableViewCell {
 public:
  static constexpr double kHeight = 80;
  explicit SupermarketCell(bool isFirst);

  const std::shared_ptr<platform::ui::ImageView>& img() const { return img_; }
  const std::shared_ptr<platform::ui::Label>& title() const { return title_; }
  const std::shared_ptr<platform::ui::ScrollView>& tagsBox() const { return tagsBox_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& loading() const { return loading_; }
  platform::ui::IndexPath indexPath;
  int flagType = 1;

  // Shows the icon file, or the spinner when it gives no picture.
  void showIcon(const std::filesystem::path& file);
  void showSpinner();
  // Name, tags and icon of a food item; a missing icon is asked of `supermarket` for `at`.
  void showItem(const Json& item, platform::ui::IndexPath at, SuperMarket& supermarket);
  // The item's tags as buttons left to right; nothing for an empty list.
  void setTags(const Json& tags);

 private:
  bool isFirst_;
  std::shared_ptr<platform::ui::ImageView> img_;
  std::shared_ptr<platform::ui::Label> title_;
  std::shared_ptr<platform::ui::ScrollView> tagsBox_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loading_;
};

}  // namespace tavemo
