/*
 * Shows tour pictures that swipe page by page, with page dots and buttons that open the account
 * screens. The scroll view and the page control both report to this controller, which moves one
 * when the other changes; a flag keeps a change of the dots from coming straight back through the
 * scroll callback. loadView has to create the scroll view and buttons before viewDidLoad attaches
 * delegates and actions. The third button starts hidden and gets no action here, so whoever shows
 * it adds the target.
 */
#include "app/WelcomeViewController.h"

#include <cmath>

#include "app/AppScreens.h"
#include "kit/MainGoPathViewController.h"
#include "platform/render/Image.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {
constexpr double kDecelerationRate = 0.06;
const Rect kPageControlFrame{0, 360, 320, 36};

// Each picture name needs two files: "welcome_login" loads welcome_login.png and, for the pressed
// look, welcome_login_active.png.
std::shared_ptr<Button> makePictureButton(const Rect& frame, const std::string& picture) {
  auto button = std::make_shared<Button>(ButtonType::Custom, frame);
  button->setImage(Image::named(picture + ".png"));
  button->setImage(Image::named(picture + "_active.png"), ControlStateHighlighted);
  return button;
}
}  // namespace

WelcomeViewController::WelcomeViewController() : ViewController("WelcomeViewController") {
  setWantsFullScreenLayout(true);
}

void WelcomeViewController::loadView() {
  auto view = std::make_shared<View>(frameFromContainer());
  view->setBackgroundColor(Color::rgb(247, 244, 235));

  guideTourScrollView_ = std::make_shared<ScrollView>(Rect{0, 0, kPageWidth, kTourHeight});
  guideTourScrollView_->setPagingEnabled(true);
  guideTourScrollView_->setShowsHorizontalScrollIndicator(false);
  guideTourScrollView_->setShowsVerticalScrollIndicator(false);
  guideTourScrollView_->setBounces(false);
  for (int page = 0; page < kPages; ++page) {
    // Files count from 1 and pages from 0: page 2 shows welcome_tour_3.png and starts at 2 *
    // kPageWidth.
    auto picture = std::make_shared<ImageView>(Image::named("welcome_tour_" + std::to_string(page + 1) + ".png"));
    picture->setFrame({page * kPageWidth, 0, kPageWidth, kTourHeight});
    guideTourScrollView_->addSubview(picture);
  }
  view->addSubview(guideTourScrollView_);

  loginButton_ = makePictureButton({20, 412, 135, 40}, "welcome_login");
  registerButton_ = makePictureButton({165, 412, 135, 40}, "welcome_register");
  iKnowButton_ = makePictureButton({60, 412, 200, 40}, "welcome_iknow");
  iKnowButton_->setHidden(true);
  for (const auto& button : {loginButton_, registerButton_, iKnowButton_}) view->addSubview(button);
  setView(view);
}

void WelcomeViewController::viewDidLoad() {
  auto self = std::static_pointer_cast<WelcomeViewController>(shared_from_this());
  guideTourScrollView_->setContentSize({kPages * kPageWidth, kTourHeight});
  guideTourScrollView_->setDecelerationRate(kDecelerationRate);
  // Set before pageControl_ exists, which is why scrollViewDidScroll checks for a null control.
  guideTourScrollView_->setDelegate(std::weak_ptr<ScrollViewDelegate>(self));

  pageControl_ = std::make_shared<CustomizedPageControl>(kPageControlFrame);
  pageControl_->setCurrentPage(0);
  pageControl_->setDelegate(std::weak_ptr<PageControlDelegate>(self));
  pageControl_->setNumberOfPages(kPages);
  view()->addSubview(pageControl_);

  loginButton_->addTarget(ControlEventTouchUpInside, action(&WelcomeViewController::openLogin));
  registerButton_->addTarget(ControlEventTouchUpInside, action(&WelcomeViewController::openRegister));
}

void WelcomeViewController::openLogin() { openAccountScreen("login"); }
void WelcomeViewController::openRegister() { openAccountScreen("register"); }

void WelcomeViewController::openAccountScreen(const std::string& name) {
  // The account screens are registered by name where they are built.
  auto screen = appScreens().make(name, ScreenRequest{"", shared_from_this()});
  if (!screen) return;
  // A screen that already is a navigation controller is presented as it stands; any other is
  // wrapped first.
  if (!std::dynamic_pointer_cast<NavigationController>(screen))
    screen = std::make_shared<MainGoPathViewController>(screen);
  presentModalViewController(screen, true);
}

void WelcomeViewController::scrollViewDidScroll(ScrollView& scrollView) {
  if (scrolling_ || !pageControl_) return;
  const double width = scrollView.frame().width;
  // A view without width would make the division below meaningless.
  if (width <= 0) return;
  // The dot moves once more than half of the next page shows.
  const int page = static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
  // With a width of 320, offset 150 gives floor(-0.03) + 1 = 0 and offset 170 gives floor(0.03) +
  // 1 = 1. A page outside the range is ignored, not clamped.
  if (page >= 0 && page < kPages) pageControl_->setCurrentPage(page);
}

void WelcomeViewController::pageControlPageDidChange(CustomizedPageControl& pageControl) {
  // Raised around the scroll so that scrollViewDidScroll calls made from inside it do not set the
  // page again.
  scrolling_ = true;
  guideTourScrollView_->scrollRectToVisible({pageControl.currentPage() * kPageWidth, 0, kPageWidth, 480}, true);
  scrolling_ = false;
}

}  // namespace tavemo
