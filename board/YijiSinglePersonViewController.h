#pragma once
// One person's page of the board strip: loading, the full board with weather and the 宜/忌
// sentences taking turns every five seconds, and the incomplete boards (1: no answer,
// 2: no weather). Keeps its board across reloads and across failed requests younger than a day.

#include <map>
#include <memory>
#include <string>

#include "account/Person.h"
#include "board/YiJiBoard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

class YijiSinglePersonViewController : public platform::ui::ViewController, public YijiBoardDelegate {
 public:
  static constexpr double kRotationSeconds = 5.0;
  static constexpr double kValueFadeSeconds = 2.0;
  // Tags of the two sentence controls; they travel as "yijiType".
  static constexpr int kYiTag = 501;
  static constexpr int kJiTag = 502;

  enum class State { Empty, Loading, Full, NetworkError, NoWeather };

  YijiSinglePersonViewController();
  ~YijiSinglePersonViewController() override;

  void loadView() override;

  void startWithUID(const BoardQuery& query);
  void ReceiveYijiBoardData(const std::shared_ptr<YijiBoardContext>& context) override;

  // The page is being shown: the loading board until the first answer.
  void pageWillShow();
  void setupBoard();
  void setupLoadingBoard();
  void setupIncompleteBoard(int kind);
  void makeYiJiAnimation();
  void makeIncompleteYiJiZhuyiAnimation();
  void yijiTextSelected(int tag);

  std::shared_ptr<Person> person;
  std::shared_ptr<YiJiBoard> yijiBoard;
  std::shared_ptr<YijiBoardContext> yijiBoardContext;
  bool fromYiToJi = true;
  bool isFirstRequest = true;
  int animationCounter = 0;
  // Weather id → icon file name, loaded with the view.
  std::map<std::string, std::string> weatherIDPNGMapping;

  State state() const { return state_; }
  const std::shared_ptr<platform::ui::Button>& setupWeatherInfoButton() const { return setupWeatherInfoButton_; }
  bool isYiJiRotating() const { return yijiToggleTimer_ != nullptr; }
  bool isZhuyiRotating() const { return yijiZhuyiSwitchTimer_ != nullptr; }

 private:
  void stopYiJiRotation();
  void stopZhuyiRotation();
  void startYiJiRotation();
  void showNameAndCity(double nameX);
  // Sets a label's text, fading it in to `opacity` when it changed.
  void setLabel(platform::ui::Label& label, const std::string& text, double opacity = 1);
  void fadeIn(const std::shared_ptr<platform::ui::View>& view);
  void setIcon(platform::ui::ImageView& icon, std::string& shownID, const std::string& weatherID);
  void pushContent();
  void hideBoardElements();

  State state_ = State::Empty;
  std::shared_ptr<platform::Timer> yijiToggleTimer_;
  std::shared_ptr<platform::Timer> yijiZhuyiSwitchTimer_;
  std::string todayWeatherID_, tomorrowWeatherID_;

  std::shared_ptr<platform::ui::Label> nameLabel_, cityLabel_;
  std::shared_ptr<platform::ui::ImageView> todayWeatherMark_, tomorrowWeatherMark_, separator_;
  std::shared_ptr<platform::ui::Label> todayWeatherLabel_, todayTemperatureLabel_;
  std::shared_ptr<platform::ui::Label> tomorrowWeatherLabel_, tomorrowTemperatureLabel_;
  std::shared_ptr<platform::ui::View> helperView_;
  std::shared_ptr<platform::ui::Button> yiView_, jiView_;
  std::shared_ptr<platform::ui::Label> yiContent_, jiContent_;
  std::shared_ptr<platform::ui::View> zhuyiView_;
  std::shared_ptr<platform::ui::Label> zhuyiLabel_;
  std::shared_ptr<platform::ui::View> loadingView_;
  std::shared_ptr<platform::ui::Label> loadingLabel_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> spinner_;
  std::shared_ptr<platform::ui::Label> missingInfoLabel_;
  std::shared_ptr<platform::ui::Button> setupWeatherInfoButton_;
};

}  // namespace tavemo
