#pragma once
// The controller of one shelf row: its covers in a horizontal scroll view, each with its
// badge, the cover downloads, the download of a whole scene (its pictures and its document,
// two transfers at a time, with the progress on the cover), and what a tap on a cover opens:
// a downloaded scene, or the food list, food search or recipe list a shortcut stands for.

#include <map>
#include <memory>
#include <string>

#include "kit/SceneNavigationController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/RequestQueue.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ScrollView.h"
#include "scenes/MainSceneController.h"
#include "scenes/SceneDataSource.h"
#include "scenes/SceneShelfSingleRow.h"
#include "scenes/SingleSceneIconView.h"

namespace tavemo {

class SceneShelfSingleRowController : public platform::ui::ViewController,
                                      public SceneDataSource,
                                      public SceneGroupControllerDelegate {
 public:
  // At most this many transfers of one scene run at once.
  static constexpr int kSceneDownloadConcurrency = 2;
  static constexpr double kCoverFadeSeconds = 2.5;
  static constexpr double kBadgeFadeSeconds = 2.0;
  static constexpr double kToastFadeInSeconds = 0.5;
  static constexpr double kToastStaySeconds = 1.0;
  static constexpr double kToastFadeOutSeconds = 0.3;
  static constexpr double kCoverTop = 10;
  static constexpr double kFirstCoverX = 2;
  static constexpr const char* kUnreadFlag = "sceneUnreadFlag.png";
  static constexpr const char* kUnloadedFlag = "sceneUnloadedFlag.png";

  SceneShelfSingleRowController();
  ~SceneShelfSingleRowController() override;

  void loadView() override;

  // Stores the row and lays it out.
  void setRowContext(std::shared_ptr<SceneShelfSingleRow> row);
  void reloadData();
  // The cover of the entry at `index` from its file in `destinationPath`, or its download.
  void setupIconForScene(const std::shared_ptr<Scene>& scene, const std::filesystem::path& destinationPath,
                         int index);
  // A tap on the cover at `tag` (its position in the row).
  void enterSceneDetail(int tag);
  void sceneIconDownloadIconDone(const std::string& iconKey, const std::filesystem::path& file);
  void sceneIconDownloadIconWentWrong();
  void sceneGetRequestFinished(int tag, const std::string& body);
  void sceneGetRequestFailed();
  void sceneDownloadQueueFinished(const std::string& iconKey);
  void toastInView(const std::shared_ptr<platform::ui::View>& view, const std::string& text);

  std::shared_ptr<Scene> sceneForSceneID(const std::string& sceneID) override;
  void SceneGroupControllerExit() override;
  void FoodsListViewControllerExit();

  // The key of a cover and of a scene's download queue: scene id, ".", version.
  static std::string iconKey(const Scene& scene);
  // documents/sceneIcons/<scene id>, and the cover's file in it; none for an unsafe id or name.
  static std::optional<std::filesystem::path> coverFolder(const Scene& scene);
  static std::optional<std::filesystem::path> coverFile(const Scene& scene);

  const std::shared_ptr<SceneShelfSingleRow>& rowContext() const { return rowContext_; }
  const std::string& rowHeaderTitle() const { return rowHeaderTitle_; }
  const std::shared_ptr<platform::ui::ScrollView>& rowScrollView() const { return rowScrollView_; }
  const std::map<std::string, std::shared_ptr<SingleSceneIconView>>& sceneIconViewHouse() const {
    return sceneIconViewHouse_;
  }
  const std::shared_ptr<platform::http::RequestQueue>& iconDownloadQueue() const { return iconDownloadQueue_; }
  const std::map<std::string, std::shared_ptr<platform::http::RequestQueue>>& sceneDownloadQueueHouse() const {
    return sceneDownloadQueueHouse_;
  }
  // The open scene, if any.
  const std::shared_ptr<MainSceneController>& currentSceneController() const { return currentSceneController_; }
  // The container presented from this row (an open scene or a shortcut's food screen), if any.
  const std::shared_ptr<SceneNavigationController>& presentedContainer() const { return presentedContainer_; }

 private:
  std::shared_ptr<Scene> sceneAt(int index) const;
  std::shared_ptr<SingleSceneIconView> iconViewFor(const Scene& scene) const;
  // The badge a cover wears now (none for shortcuts, opened and old downloaded scenes).
  const char* badgeFor(const Scene& scene) const;
  void showCover(SingleSceneIconView& view, const Scene& scene, std::shared_ptr<platform::render::Image> image);
  void downloadScene(int tag, const std::shared_ptr<Scene>& scene, SingleSceneIconView& view);
  void presentScene(const std::shared_ptr<Scene>& scene);
  // A shortcut's screen in the scene container, with a close button.
  void presentShortcut(std::shared_ptr<platform::ui::ViewController> screen);
  void presentContainer(std::shared_ptr<SceneNavigationController> container);
  void dismissContainer();
  // Transfers that may not go on in the background stop when the app leaves the foreground.
  void appDidEnterBackground();

  std::shared_ptr<SceneShelfSingleRow> rowContext_;
  std::string rowHeaderTitle_;
  std::shared_ptr<platform::ui::ScrollView> rowScrollView_;
  std::shared_ptr<platform::ui::View> rowBackground_;
  std::map<std::string, std::shared_ptr<SingleSceneIconView>> sceneIconViewHouse_;
  std::shared_ptr<platform::http::RequestQueue> iconDownloadQueue_;
  std::map<std::string, std::shared_ptr<platform::http::RequestQueue>> sceneDownloadQueueHouse_;
  std::shared_ptr<MainSceneController> currentSceneController_;
  std::shared_ptr<SceneNavigationController> presentedContainer_;
  std::shared_ptr<platform::Observation> backgroundObservation_;
};

}  // namespace tavemo
