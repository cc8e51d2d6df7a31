/*
 * Shows one food as a table row with an icon, a title and an optional strip of coloured tags.
 * showItem fills the row and either displays the cached icon or shows a spinner and asks
 * SuperMarket to download it. showIcon puts a cached file in the spinner's place, and the stored
 * index path tells which row the cell stands for.
 */
#include "foods/SupermarketCell.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controls/Button.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

// The two kinds have different reuse identifiers because their backgrounds are set only here; a
// shared one would let a recycled cell carry the wrong background.
SupermarketCell::SupermarketCell(bool isFirst) : TableViewCell(TableViewCellStyle::Default, isFirst ? "FoodFirst" : "Food"), isFirst_(isFirst) {
  auto bg = std::make_shared<ImageView>(Image::named(isFirst ? "list_cell_first_bg.png" : "list_cell_normal_bg.png"));
  setBackgroundView(bg);
  setSelectedBackgroundView(
      std::make_shared<ImageView>(Image::named(isFirst ? "list_cell_first_bg_active.png" : "list_cell_normal_bg_active.png")));
  img_ = std::make_shared<ImageView>(Rect{10, 10, 60, 60});
  title_ = std::make_shared<Label>(Rect{85, 27.5, 175, 25});
  title_->setFont(Font::named("STHeitiSC-Medium", 18));
  title_->setBackgroundColor(Color::clear());
  loading_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loading_->setCenter({40, 40});
  loading_->setHidden(true);
  contentView()->addSubview(img_);
  contentView()->addSubview(title_);
  contentView()->addSubview(loading_);
  setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
}

// A file that can't be decoded brings the spinner back instead of leaving an empty space.
void SupermarketCell::showIcon(const std::filesystem::path& file) {
  auto image = Image::fromFile(file);
  img_->setImage(image);
  if (image) {
    loading_->stopAnimating();
    loading_->setHidden(true);
  } else {
    showSpinner();
  }
}

void SupermarketCell::showItem(const Json& item, IndexPath at, SuperMarket& supermarket) {
  indexPath = at;
  title_->setText(stringForKey(item, "foodname"));
  if (item.is_object() && item.contains("tags")) setTags(item.at("tags"));
  std::string id = stringForKey(item, "foodid");
  auto icon = SuperMarket::iconPath(id);
  // The same freshness test guards the download in loadImg, so a file rejected here is fetched
  // again there.
  if (icon && SuperMarket::isFreshPicture(*icon)) {
    showIcon(*icon);
  } else {
    // Comes before the request, which may report a refused id to the delegate before it returns.
    showSpinner();
    supermarket.getIconForIndexPath(at, id);
  }
}

void SupermarketCell::showSpinner() {
  img_->setImage(nullptr);
  loading_->setHidden(false);
  loading_->startAnimating();
}

void SupermarketCell::setTags(const Json& tags) {
  if (!tags.is_array() || tags.empty()) return;
  // The strip is created with the first tags, and only then does the title move up from 27.5 to 13
  // to make room.
  if (!tagsBox_) {
    tagsBox_ = std::make_shared<ScrollView>(Rect{80, 41, 210, 25});
    tagsBox_->setShowsHorizontalScrollIndicator(false);
    contentView()->addSubview(tagsBox_);
    Rect f = title_->frame();
    title_->setFrame({f.x, 13, f.width, f.height});
  }
  // Loops over a copy, since removing a view changes the list being walked.
  for (const auto& old : std::vector(tagsBox_->subviews())) old->removeFromSuperview();
  const Font font = Font::named("STHeitiSC-Medium", 14);
  const double shadow = platform::DeviceInfo::current().screenScale == 2 ? -0.5 : -1;
  double x = 0;
  for (const Json& tag : tags) {
    std::string text = stringForKey(tag, "title");
    std::string color = stringForKey(tag, "color");
    double width = platform::render::TextMeasurer::sizeWithFont(text, font, {1000, 0}).width + 10;
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect{x, 2, width, 22});
    button->setUserInteractionEnabled(false);
    button->setTitle(text);
    button->setTitleFont(font);
    // The colour value picks the image, so "4" uses "type4_tagbg.png". Without an image, tags
    // other than "4" get a plain fill so their white text stays readable.
    auto bg = Image::named("type" + color + "_tagbg.png");
    button->setBackgroundImage(bg ? bg->stretchableImageWithLeftCapWidth(3, 3) : nullptr);
    if (color == "4") {
      button->setTitleColor(Color::rgb(128, 128, 128));
      button->setTitleColor(Color::white(), ControlStateHighlighted);
      button->setTitleShadowColor(Color::white());
      button->setTitleShadowColor(Color::black(), ControlStateHighlighted);
    } else {
      button->setTitleColor(Color::white());
      if (!bg) button->setBackgroundColor(Color::rgb(120, 150, 90));
    }
    button->setTitleShadowOffset({0, shadow});
    tagsBox_->addSubview(button);
    x += width + 5;
  }
  // Tags 40 and 50 wide start at 0 and 45 and give a content width of 100, the last gap of 5
  // included.
  tagsBox_->setContentSize({x, 25});
  Rect f = tagsBox_->frame();
  if (tags.size() <= 2) tagsBox_->setFrame({f.x, f.y, x + 5, f.height});
}

}  // namespace tavemo
