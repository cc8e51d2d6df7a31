/*
 * Runs one person's page through its boards. startWithUID asks YiJiBoard for data, the answer
 * arrives in ReceiveYijiBoardData, and BoardAnswerRule decides whether the page stays as it is,
 * becomes the full board or becomes an incomplete one. The boards share one set of views built in
 * loadView, so a setup method must also undo what the board before it left behind. Two timers
 * change the sentence inside helperView_: one alternates yi and ji, the other adds the zhuyi text
 * as a third step, and at most one of them runs at a time.
 */
#include "board/YijiSinglePersonViewController.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <map>

#include "board/BoardAnswerRule.h"
#include "board/TavemoUtils.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/ui/views/Animation.h"

namespace tavemo {

using namespace platform::ui;

namespace {

// A city equal to this entry counts as no city: the page then shows no "@" text beside the name.
constexpr const char* kLocationCity = TavemoUtils::kLocationEntry;

// Measures the label with its current text and font, so set both before calling it. The labels
// start with width 0 and get their real frames from this value.
double textWidth(const Label& label) { return label.sizeThatFits({310, 1000}).width; }

// The city beside the name is drawn half transparent.
constexpr double kCityOpacity = 0.5;

bool cityIsShown(const std::string& city) { return !city.empty() && city != kLocationCity; }

}  // namespace

YijiSinglePersonViewController::YijiSinglePersonViewController() : yijiBoard(std::make_shared<YiJiBoard>()) {}

// Both timers repeat on the main run loop, so they are invalidated here rather than left firing
// for a page that is gone.
YijiSinglePersonViewController::~YijiSinglePersonViewController() {
  stopYiJiRotation();
  stopZhuyiRotation();
}

// Builds every view once, all hidden and mostly without text. Widths of 0 and x positions of 0 are
// placeholders that the setup methods replace once the texts are known.
void YijiSinglePersonViewController::loadView() {
  weatherIDPNGMapping = TavemoUtils::getWeatherPNGIDMapping();
  auto root = std::make_shared<View>(Rect{0, 0, 320, 170});
  root->setBackgroundColor(Color::clear());
  root->setClipsToBounds(true);
  Color white = Color::white();
  nameLabel_ = Label::withText({20, 60, 0, 22}, "", Font::boldSystemFontOfSize(17), white);
  cityLabel_ = Label::withText({20, 61, 0, 20}, "", Font::boldSystemFontOfSize(15), white);
  cityLabel_->setShadowColor(Color::black());
  cityLabel_->setShadowOffset({0, 1});
  cityLabel_->setAlpha(kCityOpacity);
  todayWeatherMark_ = std::make_shared<ImageView>(Rect{16, 88, 35, 35});
  todayWeatherLabel_ = Label::withText({54, 94, 0, 14}, "", Font::boldSystemFontOfSize(11), white);
  todayTemperatureLabel_ = Label::withText({54, 107, 0, 14}, "", Font::boldSystemFontOfSize(10), white);
  separator_ = std::make_shared<ImageView>(platform::render::Image::named("yijiSeparator.png"));
  tomorrowWeatherMark_ = std::make_shared<ImageView>(Rect{0, 88, 35, 35});
  tomorrowWeatherLabel_ = Label::withText({0, 94, 0, 14}, "", Font::boldSystemFontOfSize(11), white);
  tomorrowTemperatureLabel_ = Label::withText({0, 107, 0, 14}, "", Font::boldSystemFontOfSize(10), white);

  helperView_ = std::make_shared<View>(Rect{15, 128, 290, 40});
  // Clipping keeps the push transition inside the 290 by 40 strip, so a sentence sliding in or out
  // is not drawn over the weather rows.
  helperView_->setClipsToBounds(true);
  // Builds one tappable sentence: a button filling the strip with a two-line label on top. The
  // controls for yi and ji lie in the same place, and the hidden flags decide which one is seen.
  auto sentence = [&](int tag, std::shared_ptr<Button>& control, std::shared_ptr<Label>& label) {
    control = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 290, 40});
    control->setTag(tag);
    label = Label::withText({0, 0, 290, 40}, "", Font::systemFontOfSize(13), white);
    label->setNumberOfLines(2);
    // The label covers the whole button, so it must not take the touches meant for the button
    // below it.
    label->setUserInteractionEnabled(false);
    control->addSubview(label);
    // The controller owns the button and the button owns this handler; a strong pointer here would
    // close the circle and keep the page alive for good.
    std::weak_ptr<YijiSinglePersonViewController> weak = weakSelf<YijiSinglePersonViewController>();
    control->addTarget(ControlEventTouchUpInside, [weak, tag](Control&) {
      if (auto self = weak.lock()) self->yijiTextSelected(tag);
    });
    helperView_->addSubview(control);
  };
  sentence(kYiTag, yiView_, yiContent_);
  sentence(kJiTag, jiView_, jiContent_);
  // A plain view instead of a button: the zhuyi text shares the strip with the two sentences but
  // does not react to a tap.
  zhuyiView_ = std::make_shared<View>(Rect{0, 0, 290, 40});
  zhuyiLabel_ = Label::withText({0, 0, 290, 40}, "", Font::systemFontOfSize(13), white);
  zhuyiLabel_->setNumberOfLines(2);
  zhuyiView_->addSubview(zhuyiLabel_);
  helperView_->addSubview(zhuyiView_);

  loadingView_ = std::make_shared<View>(Rect{0, 128, 320, 40});
  loadingLabel_ = Label::withText({45, 10, 200, 20}, "", Font::named("Helvetica Neue", 13), white);
  spinner_ = std::make_shared<ActivityIndicatorView>();
  spinner_->setFrame({15, 10, 20, 20});
  loadingView_->addSubview(spinner_);
  loadingView_->addSubview(loadingLabel_);
  missingInfoLabel_ = Label::withText({95, 110, 200, 22}, "", Font::named("Helvetica Neue", 12), white,
                                      TextAlignment::Right);

  for (const std::shared_ptr<View>& v :
       std::initializer_list<std::shared_ptr<View>>{nameLabel_, cityLabel_, todayWeatherMark_, todayWeatherLabel_,
                                                    todayTemperatureLabel_, separator_, tomorrowWeatherMark_,
                                                    tomorrowWeatherLabel_, tomorrowTemperatureLabel_, helperView_,
                                                    loadingView_, missingInfoLabel_}) {
    v->setHidden(true);
    root->addSubview(v);
  }
  setView(root);
}

// The delegate is set here and not in the constructor, where no shared pointer owns the object
// yet, and it is set before the request so that the answer has a receiver.
void YijiSinglePersonViewController::startWithUID(const BoardQuery& query) {
  yijiBoard->delegate = weakSelf<YijiSinglePersonViewController>();
  yijiBoard->startWithUID(query);
}

// Compares the stored board with the new answer. Only Full and NoWeather replace yijiBoardContext,
// and they do so before the setup call because the setup methods read the board from that field. A
// network error leaves the old board stored even though the error page is drawn.
void YijiSinglePersonViewController::ReceiveYijiBoardData(const std::shared_ptr<YijiBoardContext>& context) {
  isFirstRequest = false;
  // The labels and the icon mapping exist only after loadView has run, so the setup methods ask
  // for the view before touching them as well.
  view();
  switch (BoardAnswerRule::onAnswer(yijiBoardContext.get(), context.get(), platform::Clock::currentTime())) {
    case BoardAnswerRule::Outcome::Keep:
      return;
    case BoardAnswerRule::Outcome::NetworkError:
      setupIncompleteBoard(1);
      return;
    case BoardAnswerRule::Outcome::Full:
      yijiBoardContext = context;
      setupBoard();
      return;
    case BoardAnswerRule::Outcome::NoWeather:
      yijiBoardContext = context;
      setupIncompleteBoard(2);
      return;
  }
}

// The loading board appears only while no answer at all has come. Once one has, showing the page
// again leaves its present board alone.
void YijiSinglePersonViewController::pageWillShow() {
  if (isFirstRequest && !yijiBoardContext) setupLoadingBoard();
}

// Hides everything except the name and city, which showNameAndCity places and shows right after
// this call on the loading and incomplete boards.
void YijiSinglePersonViewController::hideBoardElements() {
  for (const std::shared_ptr<View>& v :
       std::initializer_list<std::shared_ptr<View>>{todayWeatherMark_, todayWeatherLabel_, todayTemperatureLabel_,
                                                    separator_, tomorrowWeatherMark_, tomorrowWeatherLabel_,
                                                    tomorrowTemperatureLabel_, helperView_, loadingView_,
                                                    missingInfoLabel_})
    v->setHidden(true);
}

// Lays out the header for boards without weather, taking the city from the person rather than from
// the board. With nameX 15 and a name 80 wide, the city starts at 15 + 80 + 3 = 98.
void YijiSinglePersonViewController::showNameAndCity(double nameX) {
  std::string name = person ? person->name() : std::string();
  std::string city = person ? person->city() : std::string();
  nameLabel_->setFont(Font::named("Helvetica Neue", 19));
  nameLabel_->setText(name);
  double width = textWidth(*nameLabel_);
  nameLabel_->setFrame({nameX, 106, width, 22});
  nameLabel_->setHidden(false);
  cityLabel_->setText(cityIsShown(city) ? "@" + city : "");
  cityLabel_->setFrame({nameX + width + 3, 107, textWidth(*cityLabel_), 20});
  cityLabel_->setHidden(!cityIsShown(city));
}

void YijiSinglePersonViewController::setupLoadingBoard() {
  view();
  state_ = State::Loading;
  hideBoardElements();
  showNameAndCity(15);
  loadingLabel_->setText("正在加载...");
  loadingView_->setHidden(false);
  spinner_->startAnimating();
}

void YijiSinglePersonViewController::fadeIn(const std::shared_ptr<View>& view) {
  view->setAlpha(0);
  Animator::shared().animate(kValueFadeSeconds, 0, AnimationCurve::EaseInOut, [view] { view->setAlpha(1); });
}

// The old text is compared before it is overwritten, so a reload with the same value causes no
// flicker. The fade ends at `opacity`, which a label that is not fully opaque must pass in, or the
// fade would leave it at 1.
void YijiSinglePersonViewController::setLabel(Label& label, const std::string& text, double opacity) {
  bool changed = label.text() != text;
  label.setText(text);
  if (changed) {
    label.setAlpha(0);
    Label* target = &label;
    Animator::shared().animate(kValueFadeSeconds, 0, AnimationCurve::EaseInOut,
                               [target, opacity] { target->setAlpha(opacity); });
  }
}

// Decides on the fade by weather id, with shownID as the memory of the last id drawn in this icon.
// An id without an entry in the mapping clears the picture but is still remembered, so the same
// unknown id does not fade again.
void YijiSinglePersonViewController::setIcon(ImageView& icon, std::string& shownID, const std::string& weatherID) {
  auto found = weatherIDPNGMapping.find(weatherID);
  std::string picture = found == weatherIDPNGMapping.end() ? std::string() : found->second;
  icon.setImage(picture.empty() ? nullptr : platform::render::Image::named(picture));
  if (shownID != weatherID) {
    shownID = weatherID;
    icon.setAlpha(0);
    ImageView* target = &icon;
    Animator::shared().animate(kValueFadeSeconds, 0, AnimationCurve::EaseInOut, [target] { target->setAlpha(1); });
  }
}

// Draws the full board from yijiBoardContext and can be called again on a page already showing
// one: the running yi/ji timer and the sentence in view are kept, and only changed values fade.
void YijiSinglePersonViewController::setupBoard() {
  if (!yijiBoardContext) return;
  view();
  state_ = State::Full;
  const YijiBoardContext& board = *yijiBoardContext;
  if (setupWeatherInfoButton_) {
    setupWeatherInfoButton_->removeFromSuperview();
    setupWeatherInfoButton_.reset();
  }
  // The three-step rotation does not update fromYiToJi, so the flag may not match the sentence in
  // view. Leaving that rotation therefore starts again from yi.
  if (isZhuyiRotating()) {
    stopZhuyiRotation();
    fromYiToJi = true;
  }
  if (!isYiJiRotating()) startYiJiRotation();

  for (const std::shared_ptr<View>& v :
       std::initializer_list<std::shared_ptr<View>>{todayWeatherMark_, todayWeatherLabel_, todayTemperatureLabel_,
                                                    separator_, tomorrowWeatherMark_, tomorrowWeatherLabel_,
                                                    tomorrowTemperatureLabel_, helperView_, nameLabel_})
    v->setHidden(false);
  // The zhuyi view lies in the same strip and may still be visible from an incomplete board.
  zhuyiView_->setHidden(true);
  missingInfoLabel_->setHidden(true);
  loadingView_->setHidden(true);
  spinner_->stopAnimating();

  // showNameAndCity uses a larger font for the same label, so the font is put back before the name
  // is measured.
  nameLabel_->setFont(Font::boldSystemFontOfSize(17));
  setLabel(*nameLabel_, person ? person->name() : std::string());
  double nameWidth = textWidth(*nameLabel_);
  nameLabel_->setFrame({20, 60, nameWidth, 22});
  // The full board takes the city from the answer. The label stays visible with an empty text when
  // there is no city to name.
  setLabel(*cityLabel_, board.cityName == kLocationCity || board.cityName.empty() ? "" : "@" + board.cityName,
           kCityOpacity);
  cityLabel_->setFrame({20 + nameWidth + 3, 61, textWidth(*cityLabel_), 20});
  cityLabel_->setHidden(false);

  setIcon(*todayWeatherMark_, todayWeatherID_, board.todayMark);
  setLabel(*todayWeatherLabel_, board.todayWeather);
  todayWeatherLabel_->setFrame({54, 94, textWidth(*todayWeatherLabel_), 14});
  setLabel(*todayTemperatureLabel_, board.todayTemperature);
  todayTemperatureLabel_->setFrame({54, 107, textWidth(*todayTemperatureLabel_), 14});
  // Tomorrow's column starts after the wider of today's two texts. If they are 40.6 and 31 wide, m
  // is 54 + 40 = 94, which puts the separator at 97, tomorrow's icon at 116 and its texts at 154.
  double m = 54 + std::floor(std::max(textWidth(*todayWeatherLabel_), textWidth(*todayTemperatureLabel_)));
  separator_->setFrame({m + 3, 84, 22, 43});
  tomorrowWeatherMark_->setFrame({m + 22, 88, 35, 35});
  setIcon(*tomorrowWeatherMark_, tomorrowWeatherID_, board.tomorrowMark);
  setLabel(*tomorrowWeatherLabel_,
           platform::formatText(platform::localizedString("YijiSinglePersonViewController.tomorrowWeatherText"),
                                {board.tomorrowWeather}));
  tomorrowWeatherLabel_->setFrame({m + 60, 94, textWidth(*tomorrowWeatherLabel_), 14});
  setLabel(*tomorrowTemperatureLabel_, board.tomorrowLowTemperature + " / " + board.tomorrowHighTemperature);
  tomorrowTemperatureLabel_->setFrame({m + 60, 107, textWidth(*tomorrowTemperatureLabel_), 14});

  // fromYiToJi names the next step, so true means that yi is the sentence now in view.
  auto& shown = fromYiToJi ? yiView_ : jiView_;
  auto& other = fromYiToJi ? jiView_ : yiView_;
  const std::string& sentence = fromYiToJi ? board.yiTitle : board.jiTitle;
  const std::string& before = fromYiToJi ? yiContent_->text() : jiContent_->text();
  // Must be worked out before the setText calls below, because `before` refers to the text the
  // label holds at this point.
  bool fade = before != sentence || before.empty();
  shown->setHidden(false);
  other->setHidden(true);
  yiContent_->setText(board.yiTitle);
  jiContent_->setText(board.jiTitle);
  if (fade) fadeIn(shown);
}

// Draws the page without weather. Kind 1 shows the error text and stops both rotations; any other
// kind is the no-weather board, which still shows the sentences and keeps them turning.
void YijiSinglePersonViewController::setupIncompleteBoard(int kind) {
  view();
  hideBoardElements();
  loadingLabel_->setText("");
  zhuyiLabel_->setText("");
  spinner_->stopAnimating();
  showNameAndCity(25);
  std::string missing = platform::localizedString("YijiSinglePersonViewController.missingText");
  // Keeps the right edge at 295 whatever the text length: a width of 60 gives x = 235.
  auto placeMissing = [&] {
    missingInfoLabel_->setText(missing);
    double width = textWidth(*missingInfoLabel_);
    missingInfoLabel_->setFrame({295 - width, 110, width, 22});
  };
  if (kind == 1) {
    state_ = State::NetworkError;
    // With a timer left running, the next tick would hide or replace the error text, since an
    // older board may still be stored.
    stopYiJiRotation();
    stopZhuyiRotation();
    placeMissing();
    missingInfoLabel_->setHidden(false);
    fadeIn(missingInfoLabel_);
    zhuyiLabel_->setText(platform::localizedString("networkError"));
    helperView_->setHidden(false);
    yiView_->setHidden(true);
    jiView_->setHidden(true);
    zhuyiView_->setHidden(false);
    fadeIn(zhuyiView_);
    return;
  }
  state_ = State::NoWeather;
  // Only a person other than the user can get the button and the zhuyi hint.
  bool member = person && !person->isUser();
  // The button is added when the city or the province is missing. The last test stops a second one
  // from being stacked on the first when the no-weather board is drawn again; setupBoard removes
  // it.
  if (member && (person->city().empty() || person->province().empty()) && !setupWeatherInfoButton_) {
    setupWeatherInfoButton_ = std::make_shared<Button>(ButtonType::Custom, Rect{215, 10, 85, 45});
    auto picture = platform::render::Image::named("setupRelationWeatherInfo.png");
    setupWeatherInfoButton_->setImage(picture, ControlStateNormal);
    setupWeatherInfoButton_->setImage(picture, ControlStateHighlighted);
    view()->addSubview(setupWeatherInfoButton_);
  }
  placeMissing();
  missingInfoLabel_->setHidden(true);
  // Stopping first means that a rotation started again below gives the sentence in view its full
  // interval.
  stopYiJiRotation();
  helperView_->setHidden(false);
  zhuyiView_->setHidden(true);
  const YijiBoardContext* board = yijiBoardContext.get();
  std::string yi = board ? board->yiTitle : std::string(), ji = board ? board->jiTitle : std::string();
  auto& shown = fromYiToJi ? yiView_ : jiView_;
  const std::string& before = fromYiToJi ? yiContent_->text() : jiContent_->text();
  bool fade = before != (fromYiToJi ? yi : ji) || before.empty();
  shown->setHidden(false);
  (fromYiToJi ? jiView_ : yiView_)->setHidden(true);
  if (fade) fadeIn(shown);
  // The counter names the next step of the three-step rotation: 0 yi, 1 ji, 2 zhuyi. With yi in
  // view ji comes next, so it is 1; with ji in view the hint comes next, so it is 2.
  animationCounter = fromYiToJi ? 1 : 2;
  yiContent_->setText(yi);
  jiContent_->setText(ji);
  // Until the person's setup is done, the hint takes its turn after yi and ji. Otherwise the two
  // sentences alternate as on the full board.
  if (member && !person->hasDoneSetup()) {
    zhuyiLabel_->setText(platform::localizedString("YijiSinglePersonViewController.zhuyiLabel"));
    if (!isZhuyiRotating()) {
      std::weak_ptr<YijiSinglePersonViewController> weak = weakSelf<YijiSinglePersonViewController>();
      yijiZhuyiSwitchTimer_ = platform::RunLoop::main().scheduleTimer(kRotationSeconds, true, [weak] {
        if (auto self = weak.lock()) self->makeIncompleteYiJiZhuyiAnimation();
      });
    }
  } else {
    stopZhuyiRotation();
    startYiJiRotation();
  }
}

// Does nothing if the timer exists, so repeated calls neither add a second timer nor restart the
// interval.
void YijiSinglePersonViewController::startYiJiRotation() {
  if (yijiToggleTimer_) return;
  std::weak_ptr<YijiSinglePersonViewController> weak = weakSelf<YijiSinglePersonViewController>();
  yijiToggleTimer_ = platform::RunLoop::main().scheduleTimer(kRotationSeconds, true, [weak] {
    if (auto self = weak.lock()) self->makeYiJiAnimation();
  });
}

// The reset matters as much as the invalidation: isYiJiRotating and startYiJiRotation take any
// non-null pointer for a running timer.
void YijiSinglePersonViewController::stopYiJiRotation() {
  if (yijiToggleTimer_) yijiToggleTimer_->invalidate();
  yijiToggleTimer_.reset();
}

void YijiSinglePersonViewController::stopZhuyiRotation() {
  if (yijiZhuyiSwitchTimer_) yijiZhuyiSwitchTimer_->invalidate();
  yijiZhuyiSwitchTimer_.reset();
}

// The transition is put on the container, so it covers the change of hidden flags among the views
// inside it.
void YijiSinglePersonViewController::pushContent() {
  Animator::shared().addTransition(helperView_, TransitionType::Push, TransitionSubtype::FromTop, 0.2,
                                   AnimationCurve::EaseOut);
}

// One tick of the two-step rotation. With fromYiToJi true, yi is hidden, ji is shown and the flag
// becomes false, so the next tick brings yi back.
void YijiSinglePersonViewController::makeYiJiAnimation() {
  if (!yijiBoardContext) return;
  yiView_->setHidden(fromYiToJi);
  jiView_->setHidden(!fromYiToJi);
  fromYiToJi = !fromYiToJi;
  pushContent();
}

// One tick of the three-step rotation. Starting at 1 it shows ji, then zhuyi at 2, then yi at 0,
// and so on. It leaves fromYiToJi as it was.
void YijiSinglePersonViewController::makeIncompleteYiJiZhuyiAnimation() {
  if (!yijiBoardContext) return;
  int k = animationCounter % 3;
  yiView_->setHidden(k != 0);
  jiView_->setHidden(k != 1);
  zhuyiView_->setHidden(k != 2);
  animationCounter = (animationCounter + 1) % 3;
  pushContent();
}

// Both long texts must be present even though one sentence was tapped, because the notification
// carries both; the tag only tells the receiver which was chosen.
void YijiSinglePersonViewController::yijiTextSelected(int tag) {
  if (!yijiBoardContext || yijiBoardContext->yiContent.empty() || yijiBoardContext->jiContent.empty()) return;
  std::map<std::string, std::any> object = {{"yi", yijiBoardContext->yiContent},
                                            {"ji", yijiBoardContext->jiContent},
                                            {"name", person ? person->name() : std::string()},
                                            {"yijiType", std::to_string(tag)}};
  platform::NotificationCenter::defaultCenter().post("pushtoYijiDetail", object);
}

}  // namespace tavemo
