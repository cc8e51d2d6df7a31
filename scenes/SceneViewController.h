#pragma once
// The base of every screen shown in a scene's container: a back button (except on the first
// screen), a close button that dismisses the whole container, a bold shadowed title and the
// header background picture under the navigation bar.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace tavemo {

class SceneViewController : public platform::ui::ViewController {
 public:
  static constexpr int kBackButtonTag = 1088;
  static constexpr int kCloseButtonTag = 1089;
  static constexpr int kHeaderBackgroundTag = 1098;
  static constexpr int kBarBackgroundTag = 990;

  explicit SceneViewController(std::string nibName = "");

  void viewWillAppear(bool animated) override;
  void setTitle(std::string title) override;
  void setHeaderBackgroundBgByImage(std::shared_ptr<platform::render::Image> image);
  // Hides the bar buttons, restores the opaque status bar and dismisses the whole container.
  virtual void close();
  // Pops this screen.
  virtual void back();

  const std::shared_ptr<platform::ui::ImageView>& headerBackgroundBg() const { return headerBackgroundBg_; }
  bool isSettedHeaderBackgroundBg() const { return isSettedHeaderBackgroundBg_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  void installBarButtons();

  std::shared_ptr<platform::ui::ImageView> headerBackgroundBg_;
  bool isSettedHeaderBackgroundBg_ = false;
  std::shared_ptr<platform::ui::Label> titleLabel_;
};

}  // namespace tavemo
