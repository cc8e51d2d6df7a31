/*
 * Runs one horizontal row of covers: it lays out a view per entry, fetches the cover pictures, and
 * answers taps by downloading a guide, opening it or opening a food screen. Cover views and
 * download queues are both filed under id plus version, so a late callback can find its view
 * again. Taps instead carry the position in the row as the button's tag. A guide's pictures and
 * document share one queue, and when it ends the stored document decides whether the download
 * counts as done. The presented container and its controller are held until dismissContainer.
 */
#include "scenes/SceneShelfSingleRowController.h"

#include <cmath>

#include "account/User.h"
#include "board/TavemoUtils.h"
#include "common/Json.h"
#include "common/SafeFileName.h"
#include "foods/FoodsListViewController.h"
#include "foods/FoodsSearchResultViewController.h"
#include "foods/RecipesListViewController.h"
#include "more/ToastNoticeView.h"
#include "net/HiRequest.h"
#include "net/ResponsePacket.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "scenes/SceneImageReference.h"
#include "scenes/SceneParser.h"

namespace tavemo {

namespace fs = std::filesystem;
namespace http = platform::http;
using namespace platform::ui;
using platform::render::Image;

namespace {

constexpr const char* kDownloadFinishedKey = "SceneShelfSingleRowController.download.finish";
constexpr const char* kCloseKey = "SceneShelfSingleRowController.close";
// Whether a scene's transfers may go on while the app is in the background (on Wi-Fi only).
constexpr const char* kContinuesInBackgroundKey = "continuesInBackground";

// The last path component of a URL, as the folders of pictures name their files.
std::string lastPathComponent(const std::string& url) {
  // "a/b/c.png" gives "c.png", a URL ending in a slash gives an empty name, and a query string
  // stays part of the name.
  const auto slash = url.find_last_of('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

bool fileExists(const fs::path& path) {
  // An error while asking for the size counts as no file; a size of zero still counts as a file.
  std::error_code ec;
  return platform::FileSystem::current().fileSize(path, ec).has_value();
}

bool makeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so success is judged by the
  // error code instead.
  return !ec;
}

// The food list category a "typefoodlist" entry stands for; none for any other id.
std::optional<int> foodListCategory(const std::string& sceneID) {
  static const std::map<std::string, int> categories = {{"101", 18}, {"102", 19}, {"103", 20}, {"104", 21}};
  const auto found = categories.find(sceneID);
  if (found == categories.end()) return std::nullopt;
  return found->second;
}

}  // namespace

SceneShelfSingleRowController::SceneShelfSingleRowController() : ViewController("SceneShelfSingleRowController") {}

SceneShelfSingleRowController::~SceneShelfSingleRowController() = default;

// A new version makes a new key: scene "7" goes from "7.1" to "7.2" and gets a fresh cover view
// and download queue.
std::string SceneShelfSingleRowController::iconKey(const Scene& scene) {
  return scene.sceneID + "." + scene.sceneVersion;
}

std::optional<fs::path> SceneShelfSingleRowController::coverFolder(const Scene& scene) {
  // The id becomes a folder name, so one that is no plain file name gets no folder and hence no
  // cover picture.
  if (!isSafeFileName(scene.sceneID)) return std::nullopt;
  return platform::AppFolders::current().documents / "sceneIcons" / scene.sceneID;
}

std::optional<fs::path> SceneShelfSingleRowController::coverFile(const Scene& scene) {
  const auto folder = coverFolder(scene);
  const std::string name = lastPathComponent(scene.sceneIcon);
  if (!folder || !isSafeFileName(name)) return std::nullopt;
  return *folder / name;
}

void SceneShelfSingleRowController::loadView() {
  // A provisional height of 80 + 20 = 100; reloadData sets the real one from the row's covers.
  auto view = std::make_shared<View>(Rect{0, 0, 320, SceneShelfSingleRow::kMinimumHeight + 20});
  auto background = Image::named("mainGoPathSectionBg.png");
  rowBackground_ = std::make_shared<ImageView>(background ? background->stretchableImageWithLeftCapWidth(0, 2) : nullptr);
  rowBackground_->setFrame(view->bounds());
  rowScrollView_ = std::make_shared<ScrollView>(view->bounds());
  rowScrollView_->setShowsHorizontalScrollIndicator(false);
  rowScrollView_->setShowsVerticalScrollIndicator(false);
  rowScrollView_->setAlwaysBounceHorizontal(true);
  view->addSubview(rowBackground_);
  view->addSubview(rowScrollView_);
  setView(view);
  // The queue comes into being with the view, so code that fetches covers needs the view loaded
  // first.
  iconDownloadQueue_ = http::RequestQueue::create();
  backgroundObservation_ = platform::NotificationCenter::defaultCenter().addObserver<SceneShelfSingleRowController>(
      weakSelf<SceneShelfSingleRowController>(), Application::kDidEnterBackgroundNotification,
      [](SceneShelfSingleRowController& self, const platform::Notification&) { self.appDidEnterBackground(); });
}

// A null row makes reloadData return early: covers already laid out stay, but sceneAt then finds
// no scene, so their taps do nothing.
void SceneShelfSingleRowController::setRowContext(std::shared_ptr<SceneShelfSingleRow> row) {
  rowContext_ = std::move(row);
  reloadData();
}

std::shared_ptr<Scene> SceneShelfSingleRowController::sceneAt(int index) const {
  // The negative check has to precede the cast, which would turn -1 into a huge index.
  if (!rowContext_ || index < 0) return nullptr;
  const auto key = rowContext_->subScenesData.keyAtIndex(static_cast<std::size_t>(index));
  return key ? *rowContext_->subScenesData.objectForKey(*key) : nullptr;
}

std::shared_ptr<SingleSceneIconView> SceneShelfSingleRowController::iconViewFor(const Scene& scene) const {
  // Uses find, not the subscript, so that asking for an unknown scene does not leave an empty
  // entry in the map.
  const auto found = sceneIconViewHouse_.find(iconKey(scene));
  return found == sceneIconViewHouse_.end() ? nullptr : found->second;
}

void SceneShelfSingleRowController::reloadData() {
  // Forces loadView, since the scroll view, the background and the icon queue used below exist
  // only after it.
  view();
  if (!rowContext_) return;
  rowHeaderTitle_ = rowContext_->sectionTitle;
  const Size rowSize = rowContext_->calculateRowSize();
  view()->setFrame({view()->frame().x, view()->frame().y, 320, rowSize.height + 20});
  rowScrollView_->setFrame(view()->bounds());
  rowBackground_->setFrame(rowScrollView_->frame());
  rowScrollView_->setContentSize(rowSize);
  // Walks a copy of the list, because removing a subview changes the one it belongs to.
  for (const auto& subview : std::vector<std::shared_ptr<View>>(rowScrollView_->subviews())) subview->removeFromSuperview();

  const std::weak_ptr<SceneShelfSingleRowController> weak = weakSelf<SceneShelfSingleRowController>();
  double x = kFirstCoverX;
  int index = 0;
  for (const auto& [id, scene] : rowContext_->subScenesData) {
    // The reference is to the map's slot, so a view made below is stored at once. A view kept from
    // an earlier reload is used again with its progress bar as it was, and it does not get a
    // second tap handler.
    auto& iconView = sceneIconViewHouse_[iconKey(*scene)];
    if (!iconView) {
      iconView = SingleSceneIconView::create();
      iconView->sceneButton->addTarget(ControlEventTouchUpInside, [weak](Control& button) {
        if (auto self = weak.lock()) self->enterSceneDetail(button.tag());
      });
    }
    iconView->layoutForCover({x, kCoverTop}, scene->iconSize);
    iconView->sceneButton->setTitle(scene->sceneTitle);
    // The tag is the position that sceneAt understands, so it is set anew on each reload, also for
    // reused views.
    iconView->sceneButton->setTag(index);
    rowScrollView_->addSubview(iconView);
    // Must come after the view is in the map, because setupIconForScene looks it up there by key.
    if (auto folder = coverFolder(*scene)) setupIconForScene(scene, *folder, index);
    // Truncates at each step as calculateRowSize does, so covers and content width agree: from x =
    // 12 a cover 70.5 wide puts the next one at 92, not 92.5.
    x = std::trunc(x + scene->iconSize.width + SceneShelfSingleRow::kCoverSpacing);
    ++index;
  }
}

// The order of the tests sets the priority: shortcuts have no badge, a guide not yet downloaded
// shows that before anything else, and an opened one shows none. The unread flag is left for a
// downloaded, unopened guide marked "1". The result is one of the class's constants or null, and
// showCover compares it by address.
const char* SceneShelfSingleRowController::badgeFor(const Scene& scene) const {
  if (scene.sceneType == Scene::kTypeRecipe || scene.sceneType == Scene::kTypeFoodList ||
      scene.sceneType == Scene::kTypeSearch)
    return nullptr;
  const std::string uid = User::currentLogInID();
  if (!scene.isAlreadyDownloaded(uid)) return kUnloadedFlag;
  if (scene.isALreadyClicked(uid)) return nullptr;
  return scene.sceneIsNew == "1" ? kUnreadFlag : nullptr;
}

void SceneShelfSingleRowController::showCover(SingleSceneIconView& view, const Scene& scene,
                                              std::shared_ptr<Image> image) {
  view.firstLayerImgView->setHidden(true);
  view.firstLayerImgView->setImage(nullptr);
  // The alpha is set to 0 outside the animation block, so that the change to 1 inside it is what
  // gets animated.
  view.mainImgView->setAlpha(0);
  view.mainImgView->setImage(std::move(image));
  View::beginAnimations("SceneCoverFade");
  View::setAnimationDuration(kCoverFadeSeconds);
  View::setAnimationCurve(AnimationCurve::EaseOut);
  view.mainImgView->setAlpha(1);
  View::commitAnimations();
  // The title only stands in for a cover, so it goes once the picture is there.
  view.sceneButton->setTitle("");
  const char* badge = badgeFor(scene);
  view.showBadge(badge);
  // Compares pointers, not text, which holds as long as badgeFor returns the constant itself.
  if (badge == kUnreadFlag) {
    view.secondLayerImgView->setAlpha(0);
    View::beginAnimations("SceneBadgeFade");
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    view.secondLayerImgView->setAlpha(1);
    View::commitAnimations();
  }
}

// Takes the cover from disk when it can be read there, otherwise queues a download into the same
// file. A file that exists but does not load as a picture is therefore fetched again.
void SceneShelfSingleRowController::setupIconForScene(const std::shared_ptr<Scene>& scene,
                                                      const fs::path& destinationPath, int index) {
  auto iconView = iconViewFor(*scene);
  if (!iconView) return;
  // The badge shows whether or not the cover has arrived.
  iconView->showBadge(badgeFor(*scene));
  const std::string name = lastPathComponent(scene->sceneIcon);
  // A cover URL whose last component is no plain file name is refused: the title stays.
  if (scene->sceneIcon.empty() || !isSafeFileName(name)) return;
  const fs::path file = destinationPath / name;
  if (auto image = Image::fromFile(file)) {
    showCover(*iconView, *scene, std::move(image));
    return;
  }
  // The folder has to exist before a download is pointed into it.
  if (!makeFolder(destinationPath)) return;
  http::Request request(scene->sceneIcon, http::BodyKind::Picture);
  request.downloadPath = file;
  request.userInfo = {{"folder", destinationPath}, {"file", name}, {"scene", scene}, {"index", index}};
  const std::string key = iconKey(*scene);
  http::Callbacks callbacks;
  // The callbacks below capture a bare this, so they must not run once this owner has expired.
  callbacks.owner = weak_from_this();
  // Carries the key instead of the position, because the row may have been reloaded in another
  // order before the picture arrives.
  callbacks.finished = [this, key, file](const http::Request&, const http::Response&) {
    sceneIconDownloadIconDone(key, file);
  };
  callbacks.failed = [this](const http::Request&, const http::Error&) { sceneIconDownloadIconWentWrong(); };
  iconDownloadQueue_->addRequest(std::move(request), std::move(callbacks));
  iconDownloadQueue_->go();
}

void SceneShelfSingleRowController::sceneIconDownloadIconDone(const std::string& key, const fs::path& file) {
  const auto found = sceneIconViewHouse_.find(key);
  // The map keeps views of scenes that have left the row, so finding a view is not enough; the
  // loop below checks that the entry is still shown.
  if (found == sceneIconViewHouse_.end() || !rowContext_) return;
  // The cover view of an entry still on this row.
  for (const auto& [id, scene] : rowContext_->subScenesData) {
    if (iconKey(*scene) != key) continue;
    if (auto image = Image::fromFile(file)) showCover(*found->second, *scene, std::move(image));
    return;
  }
}

void SceneShelfSingleRowController::sceneIconDownloadIconWentWrong() {
  // A cover that did not arrive leaves the title on the button.
}

// Opens what the tapped position stands for. Guides are opened from the stored copy or downloaded
// first; the other known types lead straight to a food screen, and an unknown type or food list id
// does nothing.
void SceneShelfSingleRowController::enterSceneDetail(int tag) {
  auto scene = sceneAt(tag);
  if (!scene) return;
  const std::string& type = scene->sceneType;
  if (type == Scene::kTypeMagazine) {
    auto iconView = iconViewFor(*scene);
    if (!iconView) return;
    const std::string uid = User::currentLogInID();
    if (scene->isAlreadyDownloaded(uid)) {
      // The opening is recorded per user, which is what makes badgeFor drop the unread flag the
      // next time it is asked.
      if (!scene->isALreadyClicked(uid)) scene->persistIsClickedInfo(uid);
      presentScene(scene);
      return;
    }
    // A download of this cover is running: the tap is ignored.
    if (!iconView->downloadProgressView->isHidden()) return;
    downloadScene(tag, scene, *iconView);
  } else if (type == Scene::kTypeRecipe) {
    presentShortcut(RecipesListViewController::create(scene->sceneID));
  } else if (type == Scene::kTypeSearch) {
    presentShortcut(FoodsSearchResultViewController::create(0));
  } else if (type == Scene::kTypeFoodList) {
    if (auto category = foodListCategory(scene->sceneID)) presentShortcut(FoodsListViewController::create(*category));
  }
}

// Queues the missing pictures and the guide's document together, and shows the progress bar until
// the queue ends. The guide is not opened afterwards; that takes another tap.
void SceneShelfSingleRowController::downloadScene(int tag, const std::shared_ptr<Scene>& scene,
                                                  SingleSceneIconView& iconView) {
  const std::string key = iconKey(*scene);
  auto& queue = sceneDownloadQueueHouse_[key];
  if (!queue) queue = http::RequestQueue::create(kSceneDownloadConcurrency);
  // The queue is reused for each attempt at this key, so leftovers of an earlier one are dropped
  // before it is filled again.
  queue->cancelAllRequests();
  const std::weak_ptr<SceneShelfSingleRowController> weak = weakSelf<SceneShelfSingleRowController>();
  const std::weak_ptr<SingleSceneIconView> weakView =
      std::static_pointer_cast<SingleSceneIconView>(iconView.shared_from_this());
  // Progress counts requests, not bytes: 3 ended out of 12 shows 0.25. The view is held weakly so
  // that the queue does not keep it alive.
  queue->setProgressCallback([weakView](std::size_t ended, std::size_t total) {
    if (auto view = weakView.lock(); view && total > 0)
      view->downloadProgressView->setProgress(static_cast<double>(ended) / static_cast<double>(total));
  });
  queue->setFinishedCallback([weak, key] {
    if (auto self = weak.lock()) self->sceneDownloadQueueFinished(key);
  });
  // Decided once, when the download starts; a later change of network does not alter it.
  const bool continuesInBackground = TavemoUtils::ifHasWifiConnection();
  queue->userInfo = {{"sceneIconViewKey", key}, {"scene", scene}, {kContinuesInBackgroundKey, continuesInBackground}};

  // No finished or failed handler is set, so a picture that fails raises no alert and does not
  // stop the guide from counting as downloaded.
  http::Callbacks ignored;
  ignored.owner = weak_from_this();
  // Pictures land in the folder the page screens read; a scene id or a picture name that is
  // no plain file name is refused and the picture left out.
  for (const auto& url : scene->resources) {
    const auto path = SceneImageReference::localCachePath(scene->sceneID, url);
    // Pictures already on disk are left out, so a tap after a broken download asks only for the
    // missing ones.
    if (!path || fileExists(*path) || !makeFolder(path->parent_path())) continue;
    http::Request request(url, http::BodyKind::Picture);
    request.downloadPath = *path;
    queue->addRequest(std::move(request), ignored);
  }

  // The user's profile goes with the request, and the answer is later stored under the login id,
  // so users do not share a document.
  auto user = User::getInstance();
  HiRequest hi;
  hi.setMethod("tavemo.scene.get");
  hi.setParameterForKey("uid", user->uid());
  hi.setParameterForKey("disease", user->diseases());
  hi.setParameterForKey("tizhi", user->tizhi());
  hi.setParameterForKey("gender", user->gender());
  hi.setParameterForKey("birthday", user->birthday());
  hi.setParameterForKey("sceneId", scene->sceneID);
  hi.makeCacheableURL();
  http::Request request(hi.url(), http::BodyKind::Document);
  request.userInfo = {{"tag", tag}};
  http::Callbacks callbacks;
  callbacks.owner = weak_from_this();
  callbacks.finished = [this, tag](const http::Request&, const http::Response& response) {
    // An answer with any status other than 200 is treated like a failed connection.
    if (response.statusCode == 200) sceneGetRequestFinished(tag, response.body);
    else sceneGetRequestFailed();
  };
  callbacks.failed = [this](const http::Request&, const http::Error&) { sceneGetRequestFailed(); };
  queue->addRequest(std::move(request), std::move(callbacks));

  if (queue->requestsCount() > 0) {
    iconView.downloadProgressView->setProgress(0);
    // A visible bar is also the mark of a running download that enterSceneDetail tests, so it has
    // to show before the queue starts.
    iconView.downloadProgressView->setHidden(false);
  }
  queue->go();
}

// Stores the document from the answer. An answer that cannot be parsed, reports failure or has no
// usable data is dropped silently; the guide then stays not downloaded and the next tap tries
// again.
void SceneShelfSingleRowController::sceneGetRequestFinished(int tag, const std::string& body) {
  auto scene = sceneAt(tag);
  if (!scene) return;
  const auto packet = parseJson(body);
  if (!packet || !packet->is_object() || isFailurePacket(*packet)) return;
  const Json* data = objectForKeyNotNull(*packet, "data");
  // Only a document is worth keeping: anything else would count as downloaded and open nothing.
  if (!data || !data->is_object() || data->empty()) return;
  scene->persistServerResponseJson(*data, User::currentLogInID());
}

// Only informs the user. Hiding the progress bar is left to sceneDownloadQueueFinished.
void SceneShelfSingleRowController::sceneGetRequestFailed() {
  auto alert = std::make_shared<AlertView>(platform::localizedString("networkError"), "", std::weak_ptr<AlertViewDelegate>(),
                                           platform::localizedString("cancelButtonTitle.iSee"), std::vector<std::string>{});
  alert->show();
}

// Called when the queue ends and also by appDidEnterBackground after a cancel. Success is judged
// by whether the document is stored for the user, not by how the requests went.
void SceneShelfSingleRowController::sceneDownloadQueueFinished(const std::string& key) {
  const auto found = sceneIconViewHouse_.find(key);
  if (found == sceneIconViewHouse_.end()) return;
  auto& iconView = *found->second;
  std::shared_ptr<Scene> scene;
  if (auto queue = sceneDownloadQueueHouse_.find(key); queue != sceneDownloadQueueHouse_.end())
    if (const auto* held = platform::userInfoValue<std::shared_ptr<Scene>>(queue->second->userInfo, "scene")) scene = *held;
  if (scene && scene->isAlreadyDownloaded(User::currentLogInID())) {
    toastInView(iconView.mainImgView, platform::localizedString(kDownloadFinishedKey));
    // Removes the not-downloaded flag first; a guide that is not new is left without a badge.
    iconView.showBadge(nullptr);
    if (scene->sceneIsNew == "1") {
      iconView.showBadge(kUnreadFlag);
      iconView.secondLayerImgView->setAlpha(0);
      View::beginAnimations("SceneBadgeFade");
      View::setAnimationDuration(kBadgeFadeSeconds);
      View::setAnimationCurve(AnimationCurve::EaseInOut);
      iconView.secondLayerImgView->setAlpha(1);
      View::commitAnimations();
    }
  }
  // Reached on success and failure alike. A bar left visible would make enterSceneDetail ignore
  // further taps on this cover.
  iconView.downloadProgressView->setHidden(true);
  iconView.sceneButton->setEnabled(true);
}

void SceneShelfSingleRowController::toastInView(const std::shared_ptr<View>& view, const std::string& text) {
  if (!view) return;
  auto toast = ToastNoticeView::initWithText(text);
  const Rect label = toast->textLabel()->frame();
  const Rect bounds = view->bounds();
  const double width = label.width + 20, height = label.height + 10;
  // The lower edge always lies 17 points above that of the view: with bounds 80 × 100 and a 40 ×
  // 15 label the toast is 60 × 25 at x = 10, y = 58, ending at 83.
  toast->setFrame({(bounds.width - width) / 2, bounds.height - label.height - 27, width, height});
  // Taps go on reaching the cover while the toast shows.
  toast->setUserInteractionEnabled(false);
  toast->setAlpha(0);
  view->addSubview(toast);
  // From here on the parent view keeps the toast alive; if it goes away with the cover, the later
  // steps find nothing and stop. Each step starts when the one before has ended, so the stay is
  // counted from the end of the fade-in.
  const std::weak_ptr<ToastNoticeView> weak = toast;
  View::animate(kToastFadeInSeconds, [&] { toast->setAlpha(1); }, [weak](bool) {
    platform::RunLoop::main().performAfter(kToastStaySeconds, [weak] {
      auto shown = weak.lock();
      if (!shown) return;
      View::animate(kToastFadeOutSeconds, [&] { shown->setAlpha(0); }, [weak](bool) {
        if (auto gone = weak.lock()) gone->removeFromSuperview();
      });
    });
  });
}

// Answers as data source for an opened guide. The row's entry supplies the version under which the
// document was stored, and the document is parsed anew on each call. Null when the row lacks the
// id, nothing is stored for this user or the text gives no scene.
std::shared_ptr<Scene> SceneShelfSingleRowController::sceneForSceneID(const std::string& sceneID) {
  if (!rowContext_) return nullptr;
  const auto* entry = rowContext_->subScenesData.objectForKey(sceneID);
  if (!entry) return nullptr;
  const auto text = Scene::getServerResponseJson(User::currentLogInID(), sceneID, (*entry)->sceneVersion);
  if (!text) return nullptr;
  auto scene = SceneParser::getSceneFromJsonString(*text);
  return scene ? std::make_shared<Scene>(std::move(*scene)) : nullptr;
}

void SceneShelfSingleRowController::presentScene(const std::shared_ptr<Scene>& scene) {
  auto controller = std::make_shared<MainSceneController>(weakSelf<SceneShelfSingleRowController>(), scene->sceneID);
  // The controller gets its scene from this object through sceneForSceneID, so the document must
  // be stored before this call. Without a root controller nothing is presented.
  controller->loadSceneData();
  auto root = controller->rootSceneGroupController();
  if (!root) return;
  root->setDelegate(weakSelf<SceneShelfSingleRowController>());
  // Keeps the controller alive beyond this method; dismissContainer releases it.
  currentSceneController_ = controller;
  presentContainer(std::make_shared<SceneNavigationController>(root));
}

void SceneShelfSingleRowController::presentShortcut(std::shared_ptr<ViewController> screen) {
  if (!screen) return;
  // The container held by this controller owns the button, so a strong capture would keep both
  // alive in a cycle.
  const std::weak_ptr<SceneShelfSingleRowController> weak = weakSelf<SceneShelfSingleRowController>();
  // The food screens have no close of their own inside the container.
  auto close = BarButtonItem::withTitle(platform::localizedString(kCloseKey), BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->FoodsListViewControllerExit();
  });
  screen->navigationItem()->setLeftBarButtonItem(close);
  presentContainer(std::make_shared<SceneNavigationController>(screen));
}

void SceneShelfSingleRowController::presentContainer(std::shared_ptr<SceneNavigationController> container) {
  // Remembered so that dismissContainer can close it later, whichever kind of screen it shows.
  presentedContainer_ = container;
  presentModalViewController(container, true);
}

void SceneShelfSingleRowController::dismissContainer() {
  // Dismisses only a container that is still presented. The references are dropped in any case, so
  // a second call does nothing.
  if (presentedContainer_ && presentedContainer_->presentingViewController()) presentedContainer_->dismissScene(true);
  presentedContainer_.reset();
  currentSceneController_.reset();
}

void SceneShelfSingleRowController::SceneGroupControllerExit() { dismissContainer(); }

void SceneShelfSingleRowController::FoodsListViewControllerExit() { dismissContainer(); }

void SceneShelfSingleRowController::appDidEnterBackground() {
  for (const auto& [key, queue] : sceneDownloadQueueHouse_) {
    const bool* continues = platform::userInfoValue<bool>(queue->userInfo, kContinuesInBackgroundKey);
    // Skips queues with nothing to stop and those started on Wi-Fi; a queue without the recorded
    // value is treated as not allowed to continue.
    if (queue->requestsCount() == 0 || (continues && *continues)) continue;
    // Away from Wi-Fi the transfers stop with the app; what arrived stays, the rest can be
    // fetched by the next tap.
    queue->cancelAllRequests();
    // Hides the progress bar so that the cover takes taps again; if the document had already
    // arrived, the guide is announced as downloaded. The call only looks the queue up, so the map
    // being walked here does not change.
    sceneDownloadQueueFinished(key);
  }
}

}  // namespace tavemo
