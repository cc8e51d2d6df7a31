#pragma once
// The base of every screen shown in a scene's container: a back button (except on the first
// screen), a close button that dismisses the whole container, a bold shadowed title and the
// header background picture under the navigation bar.

#include <memory>
#include <string>

#include "kit/HeaderBackground.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

class SceneViewController : public platform::ui::ViewController {
 public:
  static constexpr int kBackButtonTag = 1088;
  static constexpr int kCloseButtonTag = 1089;
  static constexpr int kHeaderBackgroundTag = HeaderBackground::kScreenViewTag;
  static constexpr int kBarBackgroundTag = HeaderBackground::kBarViewTag;

  explicit SceneViewController(std::string nibName = "");

  void viewWillAppear(bool animated) override;
  void setTitle(std::string title) override;
  void setHeaderBackgroundBgByImage(std::shared_ptr<platform::render::Image> image);
  // Hides the bar buttons, restores the opaque status bar and dismisses the whole container.
  virtual void close();
  // Pops this screen.
  virtual void back();

  const std::shared_ptr<platform::ui::ImageView>& headerBackgroundBg() const { return headerBackground_.screenView(); }
  bool isSettedHeaderBackgroundBg() const { return headerBackground_.isSetted(); }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }

 private:
  void installBarButtons();

  HeaderBackground headerBackground_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
};

}  // namespace tavemo
