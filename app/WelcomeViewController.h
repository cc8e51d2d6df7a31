#pragma once
// The welcome screen of a person who is not signed in: a tour of four pages swiped sideways,
// the page dots under it, and the buttons that open the login and registration screens.
// Laid over the main screen once, with an acknowledging button instead, it is the update guide.

#include <memory>
#include <string>

#include "kit/CustomizedPageControl.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ScrollView.h"

namespace tavemo {

class WelcomeViewController : public platform::ui::ViewController,
                              public platform::ui::ScrollViewDelegate,
                              public PageControlDelegate {
 public:
  static constexpr int kPages = 4;
  static constexpr double kPageWidth = 320;
  static constexpr double kTourHeight = 385;

  WelcomeViewController();

  void loadView() override;
  void viewDidLoad() override;

  // Present the login or registration screen modally in the main navigation look.
  void openLogin();
  void openRegister();

  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void pageControlPageDidChange(CustomizedPageControl& pageControl) override;

  const std::shared_ptr<platform::ui::ScrollView>& guideTourScrollView() const { return guideTourScrollView_; }
  const std::shared_ptr<platform::ui::Button>& loginButton() const { return loginButton_; }
  const std::shared_ptr<platform::ui::Button>& registerButton() const { return registerButton_; }
  // Shown only by the update guide.
  const std::shared_ptr<platform::ui::Button>& iKnowButton() const { return iKnowButton_; }
  const std::shared_ptr<CustomizedPageControl>& pageControl() const { return pageControl_; }
  bool isScrolling() const { return scrolling_; }

 private:
  void openAccountScreen(const std::string& name);

  std::shared_ptr<platform::ui::ScrollView> guideTourScrollView_;
  std::shared_ptr<platform::ui::Button> loginButton_;
  std::shared_ptr<platform::ui::Button> registerButton_;
  std::shared_ptr<platform::ui::Button> iKnowButton_;
  std::shared_ptr<CustomizedPageControl> pageControl_;
  // Set while a tap on the dots moves the tour, so the move does not move the dots back.
  bool scrolling_ = false;
};

}  // namespace tavemo
