#pragma once
// The custom buttons every screen puts into its navigation bar: made from a picture or a
// title over the stretchable "navButtonBg.png", placed on the bar by their tags, shown and
// hidden with a fade, and the plain way back.
//
// This platform's bars take one item a side, so custom buttons are views of the bar itself,
// found again by tag: they stay on the bar when a screen is pushed over theirs, and the
// screens fade them out and in (isShowNavigationButtons).

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"

namespace tavemo {

// Fades: showing takes 0.3 s, hiding 0.25 s.
constexpr double kNavigationButtonShowSeconds = 0.3;
constexpr double kNavigationButtonHideSeconds = 0.25;

// 30 points high, as wide as the picture plus 16; the picture in both states.
std::shared_ptr<platform::ui::Button> makeCustomButtonByImage(const std::shared_ptr<platform::render::Image>& image);
// 30 points high, as wide as the title (bold 13 within 100 × 30, cut at the tail) plus 24.
std::shared_ptr<platform::ui::Button> makeCustomButtonByString(const std::string& title);

// A plain 55 × 44 bar button showing "picture.png" ("picture_active.png" when pressed), one
// touch at a time and exclusive, tagged so the screens find it again on the bar.
std::shared_ptr<platform::ui::Button> makeBarPictureButton(const platform::ui::Rect& frame, const std::string& picture,
                                                           int tag);

// Hides the back button and puts the button on the bar at the left (right) edge, vertically
// centred, in place of any bar view with the same tag.
void setLeftNavigationButton(platform::ui::ViewController& screen, const std::shared_ptr<platform::ui::View>& button);
void setRightNavigationButton(platform::ui::ViewController& screen, const std::shared_ptr<platform::ui::View>& button);
// Pops the screen, animated.
void customNavGoBack(platform::ui::ViewController& screen);
// Fades the bar's views with these tags in (alpha 1, 0.3 s) or out (alpha 0, 0.25 s), in one animation.
void isShowNavigationButtons(platform::ui::ViewController& screen, bool show, const std::vector<int>& tags);
// The same fade for a bar at hand.
void fadeNavigationBarViews(platform::ui::View& bar, const std::vector<int>& tags, double alpha, double seconds);

}  // namespace tavemo
