#include "app/AppDelegate.h"

#include <cstdlib>
#include <exception>

#include "account/DataSyncUpProcessor.h"
#include "account/ServerRefusal.h"
#include "account/User.h"
#include "app/AppSettings.h"
#include "app/BaseViewController.h"
#include "app/PushTokenRegistration.h"
#include "app/WelcomeViewController.h"
#include "common/Json.h"
#include "common/TextConventions.h"
#include "kit/MainGoPathViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/views/ImageView.h"
#include "shopping/Todo.h"
#include "store/dao.h"

namespace tavemo {

using namespace platform::ui;

namespace {
// Posting either name through the default notification center swaps the window's root, so code
// elsewhere needs no pointer to the delegate.
constexpr const char* kFlipToMain = "flipToMainViewController";
constexpr const char* kFlipToLogin = "flipToLoginViewController";
constexpr double kSplashSeconds = 1.0;
// The schema version this app writes.
constexpr int kKnownDBVersion = 2;
constexpr double kFlipSeconds = 0.75;

// Whatever handler was installed before ours; reportUncaught passes control on to it after
// logging.
std::terminate_handler gPreviousTerminate = nullptr;

// The string the person is shown at launch about the database; nothing when all is well.
const char* databaseNotice(dao::Health health) {
  switch (health) {
    case dao::Health::TooNew: return "AppDelegate.databaseTooNew";
    case dao::Health::Repaired: return "AppDelegate.databaseRepaired";
    case dao::Health::Unrepaired: return "AppDelegate.databaseUnrepaired";
    case dao::Health::Ready:
    case dao::Health::Replaced: break;
  }
  return nullptr;
}

// Runs inside std::terminate. The active exception is rethrown just to learn its type: a
// std::exception gives its what() text, anything else keeps "unknown exception". Termination
// without an active exception, such as destroying a joinable std::thread, logs nothing here.
void reportUncaught() {
  if (auto e = std::current_exception()) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
    platform::Analytics::shared().logError("Uncaught", "Crash!", what);
  }
  if (gPreviousTerminate) gPreviousTerminate();
  // A terminate handler must not return, so this covers both a missing previous handler and one
  // that comes back.
  std::abort();
}
}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::installUncaughtExceptionHandler() {
  std::terminate_handler previous = std::set_terminate(reportUncaught);
  // On a second installation set_terminate answers reportUncaught itself. Remembering that would
  // make the handler call itself without end, so only a different handler is stored.
  if (previous != reportUncaught) gPreviousTerminate = previous;
}

std::shared_ptr<BaseViewController> AppDelegate::makeBaseViewController() {
  return std::make_shared<BaseViewController>();
}

std::shared_ptr<ViewController> AppDelegate::makeWelcomeViewController() {
  return std::make_shared<WelcomeViewController>();
}

DataSyncUpProcessor& AppDelegate::processor() {
  // Built on first use and then kept, so launch and later returns to the foreground start the same
  // processor.
  if (!syncUpProcessor_) syncUpProcessor_ = std::make_shared<DataSyncUpProcessor>();
  return *syncUpProcessor_;
}

void AppDelegate::registerForPushMessages() {
  auto& app = Application::shared();
  app.registerForRemoteNotificationTypes(kPushTypes);
  app.setApplicationIconBadgeNumber(0);
}

std::shared_ptr<ViewController> AppDelegate::makeMainScreen() {
  // Each call replaces the stored screen, so a flip to main begins with a fresh one instead of
  // reviving the last.
  rootViewController_ = makeBaseViewController();
  return std::make_shared<MainGoPathViewController>(rootViewController_);
}

bool AppDelegate::didFinishLaunchingWithOptions(const LaunchOptions&) {
  installUncaughtExceptionHandler();
  platform::Analytics::shared().start(analyticsApplicationKey());
  // The shopping list travels with the account's own rows in every upload.
  registerTodoUpload();
  registerForPushMessages();
  // A refused upload, or a sign-in the server no longer takes, is told over whatever screen is up.
  ServerRefusal::setAlertPresenter([](const std::string& title, const std::string& button) {
    auto alert = std::make_shared<AlertView>(title, "", std::weak_ptr<AlertViewDelegate>(), button,
                                             std::vector<std::string>{});
    alert->show();
  });
  window_ = std::make_shared<Window>(Screen::bounds());
  dao::Health health = dao::prepareDatabase(kKnownDBVersion);
  if (health == dao::Health::Replaced) {
    // The account's rows went with the broken file: logging in again downloads them.
    User::removeCurrentLogInID();
  }
  {
    dao db;
    db.DBVersionUpdateTo(std::to_string(kKnownDBVersion));  // a failed migration leaves the database as it was
  }
  std::shared_ptr<ViewController> root;
  // A newer app's file, or a damaged one that could not be repaired: the app keeps out of it.
  keptOutOfDatabase_ = health == dao::Health::TooNew || health == dao::Health::Unrepaired;
  if (!keptOutOfDatabase_ && User::isAlreadyLoggedIn() && !hasStoredAccount()) {
    // A login whose account this device does not hold: the welcome screen, once, without it.
    User::removeCurrentLogInID();
  }
  if (keptOutOfDatabase_) {
    root = makeWelcomeViewController();
  } else if (User::isAlreadyLoggedIn()) {
    processor().start();
    root = makeMainScreen();
  } else {
    root = makeWelcomeViewController();
  }
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
  if (const char* notice = databaseNotice(health)) {
    // Over the first screen. A repair is told once: the next launch finds the database sound.
    auto alert = std::make_shared<AlertView>(platform::localizedString(notice), "",
                                             std::weak_ptr<AlertViewDelegate>(),
                                             platform::localizedString("cancelButtonTitle.iSee"),
                                             std::vector<std::string>{});
    alert->show();
  }

  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<AppDelegate> weak = weak_from_this();
  flipToMainObservation_ = center.addObserver(kFlipToMain, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->flipToMainViewController();
  });
  flipToLoginObservation_ = center.addObserver(kFlipToLogin, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->flipToLoginViewController();
  });

  auto splash = std::make_shared<ImageView>(platform::render::Image::named("Default.png"));
  splash->setFrame({0, -20, 320, 480});
  splash->setTag(kSplashTag);
  window_->addSubview(splash);
  View::beginAnimations("");
  View::setAnimationDuration(kSplashSeconds);
  splash->setAlpha(0);
  splash->setFrame({-50, -70, 420, 600});
  View::commitAnimations();
  platform::RunLoop::main().performAfter(kSplashSeconds, [weak] {
    if (auto self = weak.lock()) self->removeLoadingView();
  });
  return true;
}

void AppDelegate::removeLoadingView() {
  if (!window_) return;
  // Held by value, so taking a view out of the window does not disturb the loop.
  auto subviews = window_->subviews();
  for (const auto& v : subviews)
    if (v->tag() == kSplashTag) v->removeFromSuperview();
}

void AppDelegate::flipToMainViewController() {
  if (!window_) return;
  // The update guide is for people who were here before; someone who just logged in skips it.
  BaseViewController::persistNoNeedUpdateGuide();
  registerForPushMessages();
  View::beginAnimations("View Flip");
  View::setAnimationDuration(kFlipSeconds);
  View::setAnimationCurve(AnimationCurve::EaseInOut);
  View::setAnimationTransition(AnimationTransition::FlipFromRight, window_, true);
  // The swap sits between begin and commit so that it belongs to the flip. makeMainScreen also
  // renews rootViewController_.
  window_->setRootViewController(makeMainScreen());
  View::commitAnimations();
}

void AppDelegate::flipToLoginViewController() {
  if (!window_) return;
  // Whoever asked (a logout, a login without its account row), nobody is signed in on the
  // welcome screen; a stale login left stored would flip here again at its next use.
  User::removeCurrentLogInID();
  // Already there: a second request changes nothing (and registers nothing again).
  if (std::dynamic_pointer_cast<WelcomeViewController>(window_->rootViewController())) return;
  registerForPushMessages();
  View::beginAnimations("View Flip");
  View::setAnimationDuration(kFlipSeconds);
  View::setAnimationCurve(AnimationCurve::EaseInOut);
  View::setAnimationTransition(AnimationTransition::FlipFromLeft, window_, true);
  window_->setRootViewController(makeWelcomeViewController());
  View::commitAnimations();
}

void AppDelegate::willEnterForeground() {
  // The main screen outlives a flip to the welcome screen, so the pointer alone does not prove
  // that someone is logged in; both conditions are needed.
  if (!User::isAlreadyLoggedIn() || !rootViewController_) return;
  processor().start();
  if (auto scenes = rootViewController_->mainSceneViewController()) {
    scenes->viewWillAppear(true);
    scenes->grabLatestSceneList();
    if (auto board = scenes->yijiBoardController()) board->reloadYiJiBoardData();
  }
}

bool AppDelegate::hasStoredAccount() {
  // A store that cannot be read proves nothing: the login stays.
  auto rows = dao::getInstance()->executeQuery("SELECT uid FROM user WHERE uid = ?", {User::currentLogInID()});
  // A null result gives true, an empty one false, a found row true. Launch drops the login only on
  // false.
  return !rows || !rows->empty();
}

// A URL that is present is stored under "url" and answered with true even when its scheme is a
// different one; the scheme decides only whether the notification is posted.
bool AppDelegate::handleOpenURL(const std::optional<std::string>& url) {
  if (!url) return false;
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(*url, "url");
  defaults->synchronize();
  // Only the text between the first and the second ":" travels, still escaped.
  std::vector<std::string> pieces = split(*url, ":");
  if (!pieces.empty() && pieces[0] == kURLScheme) {
    // "kxscenesendmsg:hello:rest" posts "hello" and drops "rest"; a URL that is the bare scheme
    // posts an empty message.
    std::string message = pieces.size() > 1 ? pieces[1] : std::string();
    platform::NotificationCenter::defaultCenter().post(kURLScheme, {}, {{"message", message}});
  }
  return true;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) {
  // The registration reads the account from the database; one the app keeps out of would read
  // as no account there, and that signs the user out.
  if (keptOutOfDatabase_) return;
  PushTokenRegistration::send(token);
}

void AppDelegate::didReceiveRemoteNotification(const std::string& payload) {
  // A payload that does not parse, an "aps" that is missing or no object, or a missing "alert"
  // ends the delivery without showing anything.
  auto json = parseJson(payload);
  if (!json) return;
  const Json* aps = objectForKeyNotNull(*json, "aps");
  if (!aps || !aps->is_object()) return;
  const Json* alert = objectForKeyNotNull(*aps, "alert");
  if (!alert) return;
  // {"aps":{"alert":"hi"}} shows "hi". An alert that is not a string, such as an object, is shown
  // as the text jsonText makes of it.
  std::string title = alert->is_string() ? alert->get<std::string>() : jsonText(*alert);
  auto view = std::make_shared<AlertView>(title, "", std::weak_ptr<AlertViewDelegate>(), "好", std::vector<std::string>{});
  view->show();
}

}  // namespace tavemo
