/*
 * Builds the signed-in main screen around a child scene controller and routes taps, a posted
 * notification and alert answers to what they open. viewDidLoad starts the version check, creates
 * the child, then makes the title label and shares it with the child, so both can write to it.
 * Each appearance reloads the scene list, rewrites the title and fades the bar buttons in, which
 * undoes the fade-out done before a push. The bar buttons and the update guide sit in the
 * navigation controller's views, not in this screen's, so they are found again by tag. Preferences
 * carry the declined-offer time and the guide's shown mark between runs.
 */
#include "app/BaseViewController.h"

#include <chrono>

#include "app/AppScreens.h"
#include "app/WelcomeViewController.h"
#include "board/Date.h"
#include "board/YijiDetailViewController.h"
#include "common/Json.h"
#include "kit/NavigationButtons.h"
#include "net/HiRequest.h"
#include "net/ResponsePacket.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {
// Time of the last declined offer. Following an offer removes it, and without it the check is free
// to run.
constexpr const char* kUpdateDateKey = "appUpdateDate";
// Only the presence of this key is tested; the stored "1" is not read back here.
constexpr const char* kUpdateGuideKey = "updateuserguide";
constexpr const char* kYijiDetailNotification = "pushtoYijiDetail";
// In the navigation view's coordinates: 20 + 460 reaches down to 480 and leaves the top 20 points
// uncovered.
const Rect kUpdateGuideFrame{0, 20, 320, 460};
const Rect kTitleViewFrame{0, 0, 200, 44};

}  // namespace

BaseViewController::BaseViewController() : ViewController("BaseViewController") {}
BaseViewController::~BaseViewController() = default;

bool BaseViewController::isNeedToShowUpdateGuide() {
  return !platform::UserDefaults::standard()->objectForKey(kUpdateGuideKey).has_value();
}

// Synchronizes at once instead of waiting for the host to do it at its end, so a process that
// stops early does not bring the guide back.
void BaseViewController::persistNoNeedUpdateGuide() {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString("1", kUpdateGuideKey);
  defaults->synchronize();
}

// An override must return a controller: viewDidLoad uses the result without a null check.
std::shared_ptr<MainSceneViewController> BaseViewController::makeMainSceneViewController() {
  return std::make_shared<MainSceneViewController>();
}

// A missing "yi" or "ji" gives no screen, while one that is present but not an array counts as an
// empty list. So an array under "yi" and a string under "ji" still open the screen, with the
// second list empty. Missing texts become empty strings.
std::shared_ptr<ViewController> BaseViewController::makeYijiDetailViewController(const platform::UserInfo& detail) {
  auto text = [&](const char* key) {
    const std::string* value = platform::userInfoValue<std::string>(detail, key);
    return value ? *value : std::string();
  };
  auto list = [&](const char* key) {
    const Json* value = platform::userInfoValue<Json>(detail, key);
    return value && value->is_array() ? *value : Json::array();
  };
  // Nothing to list: the notice opens nothing.
  if (!platform::userInfoValue<Json>(detail, "yi") || !platform::userInfoValue<Json>(detail, "ji")) return nullptr;
  auto screen = std::make_shared<YijiDetailViewController>();
  // The order is fixed: index 0 holds the "yi" list, index 1 the "ji" list.
  screen->contents = Json::array({list("yi"), list("ji")});
  screen->setTitle(text("name"));
  screen->yijiType = text("yijiType");
  return screen;
}

void BaseViewController::loadView() {
  // Clear, so the navigation's repeated background shows through.
  auto view = std::make_shared<View>(frameFromContainer());
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(view);
}

void BaseViewController::viewDidLoad() {
  // The answer comes through callbacks, so the rest of the screen is built without waiting for the
  // server.
  checkForUpdate();

  mainSceneViewController_ = makeMainSceneViewController();
  addChildViewController(mainSceneViewController_);
  // The child is asked for its view before calendarTitleLabel is handed to it further down, so it
  // must not rely on the label while building that view.
  view()->addSubview(mainSceneViewController_->view());

  // The handler reaches the screen through a weak reference, so being registered does not keep the
  // screen alive. The member holds the observation.
  yijiDetailObservation_ = platform::NotificationCenter::defaultCenter().addObserver<BaseViewController>(
      weakSelf<BaseViewController>(), kYijiDetailNotification,
      [](BaseViewController& self, const platform::Notification& n) { self.pushtoYijiDetail(n); });

  addNavigationBarButtons();
  addShoppingCartButton();
  if (auto nav = navigationController()) nav->view()->setBackgroundPatternImage(Image::named("lightGrayBg.png"));

  // The title view: the lunar date centred on the bar.
  auto titleView = std::make_shared<View>(kTitleViewFrame);
  // Starts empty; updateCalendarTitle fills it when the screen is about to appear.
  calendarTitleLabel_ = Label::withText(titleView->bounds(), "", Font::boldSystemFontOfSize(16), Color::white(),
                                        TextAlignment::Center);
  calendarTitleLabel_->setShadowColor(Color{0, 0, 0, 0.25});
  calendarTitleLabel_->setShadowOffset({0, -1});
  titleView->addSubview(calendarTitleLabel_);
  navigationItem()->setTitleView(titleView);
  // The shelf keeps the title on today's date and reloads the board when the day changes.
  mainSceneViewController_->calendarTitleLabel = calendarTitleLabel_;

  if (isNeedToShowUpdateGuide()) showUpdateGuide();
}

void BaseViewController::addNavigationBarButtons() {
  auto nav = navigationController();
  if (!nav) return;
  auto more = makeBarPictureButton({0, 0, 55, 44}, "more", kMoreButtonTag);
  more->addTarget(ControlEventTouchUpInside, action(&BaseViewController::openMoreManager));
  // On a bar 320 wide, 264 + 55 = 319 puts this button one point from the right edge.
  auto relation = makeBarPictureButton({264, 0, 55, 44}, "relation", kRelationButtonTag);
  relation->addTarget(ControlEventTouchUpInside, action(&BaseViewController::openRelationManager));
  const auto& bar = nav->navigationBar();
  for (const auto& button : {more, relation}) {
    // The bar can outlive one main screen, so a button left by an earlier one is replaced instead
    // of doubled. The bar itself is ruled out in case the tag search answers the view it started
    // from.
    if (auto old = bar->viewWithTag(button->tag()); old && old != bar) old->removeFromSuperview();
    bar->addSubview(button);
  }
}

void BaseViewController::addShoppingCartButton() {
  const Rect bounds = view()->bounds();
  // 68 - 56 leaves a margin of 12 at the right and the bottom: in bounds of 320 by 416 the button
  // starts at (252, 348). The flexible left and top margins keep it in that corner when the view
  // is resized.
  auto cart = makeBarPictureButton({bounds.width - 68, bounds.height - 68, 56, 56}, "shopping_cart_entry",
                                   kShoppingCartButtonTag);
  cart->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin);
  cart->addTarget(ControlEventTouchUpInside, action(&BaseViewController::openShoppingCart));
  // Above the shelf, so it stays in reach however the shelf scrolls.
  view()->addSubview(cart);
}

void BaseViewController::showUpdateGuide() {
  auto nav = navigationController();
  if (!nav) return;
  // Stored only once a navigation controller is known to be there; without one the guide stays
  // unseen and is tried again on a later load.
  persistNoNeedUpdateGuide();
  // Only the view joins the tree, so this member keeps the controller alive, and with it the
  // delegate that the scroll view and page control hold weakly.
  updateGuide_ = std::make_shared<WelcomeViewController>();
  // Asking for the view comes first because the buttons used below are created in the guide's
  // loadView.
  updateGuideView_ = updateGuide_->view();
  updateGuideView_->setFrame(kUpdateGuideFrame);
  updateGuideView_->setTag(kUpdateGuideTag);
  updateGuide_->loginButton()->setHidden(true);
  updateGuide_->registerButton()->setHidden(true);
  updateGuide_->iKnowButton()->setHidden(false);
  updateGuide_->iKnowButton()->addTarget(ControlEventTouchUpInside, action(&BaseViewController::iKnowiKnow));
  nav->view()->addSubview(updateGuideView_);
}

void BaseViewController::iKnowiKnow() {
  auto nav = navigationController();
  if (!nav) return;
  View::beginAnimations("Fade Out");
  View::setAnimationDelay(0);
  View::setAnimationDuration(kGuideFadeSeconds);
  // Compares direct subviews only, so a view deeper in the tree that carries the same tag is left
  // alone.
  for (const auto& v : nav->view()->subviews())
    if (v->tag() == kUpdateGuideTag) v->setAlpha(0);
  View::commitAnimations();
}

void BaseViewController::viewWillAppear(bool animated) {
  // The child exists only after viewDidLoad has run, hence the check.
  if (mainSceneViewController_) mainSceneViewController_->grabLatestSceneList();
  updateCalendarTitle();
  if (auto nav = navigationController())
    fadeNavigationBarViews(*nav->navigationBar(), {kMoreButtonTag, kRelationButtonTag}, 1, kButtonFadeSeconds);
}

void BaseViewController::updateCalendarTitle() {
  if (!calendarTitleLabel_) return;
  auto today = Date::getLunarDateByCalendarDate(platform::Clock::currentTime());
  std::string nongli, day;
  if (today) {
    nongli = (*today)["nongli"];
    day = (*today)["date"];
  }
  // When no lunar date is found both values are empty, and the title shows just the fixed part of
  // the format.
  calendarTitleLabel_->setText(platform::formatText(kCalendarTitleFormat, {nongli, day}));
}

// The buttons lie on the shared bar, so without this they would stay visible over a pushed screen.
// They are made transparent, not removed, and viewWillAppear brings them back.
void BaseViewController::hideNavigationBarButtons() {
  if (auto nav = navigationController())
    fadeNavigationBarViews(*nav->navigationBar(), {kMoreButtonTag, kRelationButtonTag}, 0, kButtonFadeSeconds);
}

void BaseViewController::openMoreManager() {
  // The More screen registers itself by name where it is built.
  auto more = appScreens().make("more", ScreenRequest{"", shared_from_this()});
  if (!more) return;
  // Presented with a navigation controller and bar of its own, so this screen's bar buttons need
  // no hiding.
  presentModalViewController(std::make_shared<NavigationController>(more), true);
}

void BaseViewController::openRelationManager() {
  // The family list registers itself by name where it is built.
  auto nav = navigationController();
  auto family = appScreens().make("family", ScreenRequest{"", shared_from_this()});
  // Tested before the buttons are hidden, so a name nobody registered leaves the main screen as it
  // was.
  if (!nav || !family) return;
  hideNavigationBarButtons();
  nav->pushViewController(family, true);
}

void BaseViewController::openShoppingCart() {
  auto nav = navigationController();
  auto list = appScreens().make("shopping", ScreenRequest{"", shared_from_this()});
  if (!nav || !list) return;
  hideNavigationBarButtons();
  nav->pushViewController(list, true);
}

void BaseViewController::pushtoYijiDetail(const platform::Notification& notification) {
  // The pointer form of any_cast answers null for an object of another type instead of throwing,
  // so such a notification is ignored.
  const auto* detail = std::any_cast<platform::UserInfo>(&notification.object);
  if (!detail || detail->empty()) return;
  auto screen = makeYijiDetailViewController(*detail);
  auto nav = navigationController();
  if (!screen || !nav) return;
  // Only a screen that is pushed hides the buttons; with nothing pushed they stay on the main screen.
  hideNavigationBarButtons();
  nav->pushViewController(screen, true);
}

void BaseViewController::checkForUpdate() {
  auto defaults = platform::UserDefaults::standard();
  if (auto declined = defaults->dateForKey(kUpdateDateKey)) {
    // The limit is 604800 seconds, 7 * 86400. An offer declined three days ago has age 259200 and
    // stops here; after eight days, 691200, the server is asked again.
    const double age = std::chrono::duration<double>(platform::Clock::currentTime() - *declined).count();
    // Declined during the last seven days.
    if (age < kRecheckSeconds) return;
  }
  HiRequest request;
  request.setMethod("tavemo.kx.vercom");
  request.setParameterForKey("appVersion", platform::DeviceInfo::current().bundleVersion);
  // Must follow the method and parameter above and come before url() is read below.
  request.makeURL();
  platform::http::Callbacks callbacks;
  // The callbacks capture a bare this, so they must not run once the screen is gone. The weak
  // owner and the call kept in versionCall_ tie the request to the screen's life.
  callbacks.owner = weak_from_this();
  callbacks.finished = [this](const platform::http::Request&, const platform::http::Response& response) {
    appVersionRetrieveRequestDone(response.body);
  };
  callbacks.failed = [this](const platform::http::Request&, const platform::http::Error&) {
    appVersionRetrieveRequestFail();
  };
  versionCall_ = platform::http::HttpClient::shared().get(platform::http::Request(request.url()), callbacks);
}

void BaseViewController::appVersionRetrieveRequestDone(const std::string& body) {
  auto packet = parseJson(body);
  // An unreadable answer, a failure packet and a message that is no offer all end quietly, with no
  // alert.
  if (!packet || isFailurePacket(*packet)) return;
  ServerMessage message = serverMessageOf(*packet);
  if (message.type != ServerMessage::Type::Offer) return;
  // Kept in a member because the alert's answer arrives later and brings only a button index.
  msgLink_ = message.link;
  auto alert = std::make_shared<AlertView>(message.text, "", weakSelf<BaseViewController>(),
                                           platform::localizedString("cancelButtonTitle.cancel"),
                                           std::vector<std::string>{platform::localizedString("updateCheck.go")});
  alert->setTag(kUpdateAlertTag);
  alert->show();
}

void BaseViewController::appVersionRetrieveRequestFail() {
  // The check is silent when the server cannot be reached.
}

// Button 1 is the "go" button and any other index counts as declining. The tag check leaves other
// alerts alone.
void BaseViewController::alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
  if (alertView.tag() != kUpdateAlertTag) return;
  auto defaults = platform::UserDefaults::standard();
  if (buttonIndex == 1) {
    Application::shared().openURL(msgLink_);
    defaults->removeObjectForKey(kUpdateDateKey);
  } else {
    // Starts the quiet period that checkForUpdate measures.
    defaults->setDate(platform::Clock::currentTime(), kUpdateDateKey);
  }
  defaults->synchronize();
}

}  // namespace tavemo
