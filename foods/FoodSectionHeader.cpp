/*
 * Builds a 320-wide header view holding one button used as a flag, sized to its title and coloured
 * by the section's colour text, with plain colours where the flag picture is missing.
 */
#include "foods/FoodSectionHeader.h"

#include "platform/foundation/DeviceInfo.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controls/Button.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

std::shared_ptr<View> foodSectionHeader(const Json& section) {
  std::string title = stringForKey(section, "title");
  std::string color = stringForKey(section, "color");
  auto header = std::make_shared<View>(Rect{0, 0, 320, 40});
  const Font font = Font::named("STHeitiSC-Medium", 11);
  double w = platform::render::TextMeasurer::sizeWithFont(title, font, {290, 1000}).width + 26;
  // The right edge lies at 325, which is 5 beyond the header. A title 44 wide gives w = 70 and x =
  // 255.
  auto flag = std::make_shared<Button>(ButtonType::Custom, Rect{325 - w, 3, w, 30});
  flag->setTitle(title);
  flag->setTitleFont(font);
  auto bg = Image::named("flag" + color + ".png");
  flag->setBackgroundImage(bg ? bg->stretchableImageWithLeftCapWidth(13, 0) : nullptr);
  flag->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
  flag->setTitleEdgeInsets({0, 0, 0, 12});
  if (color == "4") {
    flag->setTitleColor(Color::rgb(128, 128, 128));
    flag->setTitleColor(Color::white(), ControlStateHighlighted);
  } else {
    flag->setTitleColor(Color::white());
    // Half a point at scale 2 is one pixel, as a whole point is at scale 1.
    flag->setTitleShadowOffset({0, platform::DeviceInfo::current().screenScale == 2 ? -0.5 : -1});
  }
  if (!bg) flag->setBackgroundColor(color == "4" ? Color::rgb(220, 220, 220) : Color::rgb(90, 140, 60));
  header->addSubview(flag);
  return header;
}

}  // namespace tavemo
