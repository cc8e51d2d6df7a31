/*
 * Builds picture-backed buttons, places them at either end of a screen's navigation bar and fades
 * bar views in and out. Tags tie these together: placing a button removes other views with its
 * non-zero tag, and the fade picks views by tag. The makeCustomButton functions set no tag, so a
 * caller who wants either effect sets one first. Without a navigation controller, placing, fading
 * and going back do nothing.
 */
#include "kit/NavigationButtons.h"

#include <algorithm>

#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/NavigationController.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {
constexpr double kButtonHeight = 30;
constexpr int kBackgroundLeftCap = 5;

std::shared_ptr<Button> makeNavigationButton(double width) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, width, kButtonHeight});
  // A picture that cannot be found is skipped, and the button goes without that background.
  if (auto normal = Image::named("navButtonBg.png"))
    button->setBackgroundImage(normal->stretchableImageWithLeftCapWidth(kBackgroundLeftCap, 0));
  if (auto active = Image::named("navButtonBgActive.png"))
    button->setBackgroundImage(active->stretchableImageWithLeftCapWidth(kBackgroundLeftCap, 0), ControlStateHighlighted);
  return button;
}

}  // namespace

// `picture` is a name without extension: "back" loads "back.png" and, for the highlighted state,
// "back_active.png".
std::shared_ptr<Button> makeBarPictureButton(const Rect& frame, const std::string& picture, int tag) {
  auto button = std::make_shared<Button>(ButtonType::Custom, frame);
  button->setImage(Image::named(picture + ".png"));
  button->setImage(Image::named(picture + "_active.png"), ControlStateHighlighted);
  button->setExclusiveTouch(true);
  button->setMultipleTouchEnabled(false);
  button->setTag(tag);
  return button;
}

namespace {

enum class Side { Left, Right };

void placeOnBar(ViewController& screen, const std::shared_ptr<View>& button, Side side) {
  auto nav = screen.navigationController();
  if (!nav || !button) return;
  const auto& bar = nav->navigationBar();
  // Tag 0 counts as untagged; without this test, placing an untagged button would clear the other
  // untagged views off the bar.
  if (button->tag() != 0) {
    auto subviews = bar->subviews();
    for (const auto& v : subviews)
      if (v != button && v->tag() == button->tag()) v->removeFromSuperview();
  }
  Rect frame = button->frame();
  // Only the position changes, the size stays the button's own: 60 by 30 on the right of a 320 by
  // 44 bar lands at 260, 7.
  frame.x = side == Side::Left ? 0 : bar->bounds().width - frame.width;
  frame.y = (bar->bounds().height - frame.height) / 2;
  button->setFrame(frame);
  bar->addSubview(button);
}
}  // namespace

std::shared_ptr<Button> makeCustomButtonByImage(const std::shared_ptr<Image>& image) {
  // Leaves 16 points beyond the picture's width; a null image gives a button just 16 wide.
  const double width = (image ? image->size().width : 0) + 16;
  auto button = makeNavigationButton(width);
  button->setImage(image);
  button->setImage(image, ControlStateHighlighted);
  return button;
}

std::shared_ptr<Button> makeCustomButtonByString(const std::string& title) {
  const auto font = Font::boldSystemFontOfSize(13);
  // Measured as one line within 100 points, with the font and truncation the button gets below, so
  // a long title is cut short instead of widening the button further.
  const auto size = platform::render::TextMeasurer::sizeWithFont(title, font, {100, kButtonHeight},
                                                                 LineBreakMode::TruncateTail, 1);
  auto button = makeNavigationButton(size.width + 24);
  button->setTitle(title);
  button->setTitleFont(font);
  button->setTitleLineBreakMode(LineBreakMode::TruncateTail);
  button->setTitleShadowColor(Color{0.5, 0.5, 0.5, 1});
  button->setTitleShadowOffset({0, -1});
  return button;
}

void setLeftNavigationButton(ViewController& screen, const std::shared_ptr<View>& button) {
  // Hidden first, so that the system's back button does not share the left end with this one.
  screen.navigationItem()->setHidesBackButton(true);
  placeOnBar(screen, button, Side::Left);
}

void setRightNavigationButton(ViewController& screen, const std::shared_ptr<View>& button) {
  placeOnBar(screen, button, Side::Right);
}

void customNavGoBack(ViewController& screen) {
  if (auto nav = screen.navigationController()) nav->popViewControllerAnimated(true);
}

void fadeNavigationBarViews(View& bar, const std::vector<int>& tags, double alpha, double seconds) {
  View::beginAnimations("");
  View::setAnimationDuration(seconds);
  for (const auto& v : bar.subviews())
    if (std::find(tags.begin(), tags.end(), v->tag()) != tags.end()) v->setAlpha(alpha);
  View::commitAnimations();
}

void isShowNavigationButtons(ViewController& screen, bool show, const std::vector<int>& tags) {
  auto nav = screen.navigationController();
  if (!nav) return;
  // Hidden views stay on the bar at alpha 0, so a later call with the same tags can bring them
  // back.
  fadeNavigationBarViews(*nav->navigationBar(), tags, show ? 1 : 0,
                         show ? kNavigationButtonShowSeconds : kNavigationButtonHideSeconds);
}

}  // namespace tavemo
