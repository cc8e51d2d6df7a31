/*
 * Fetches a scene's document by its id, sets up the root group screen from it, and answers page
 * and group questions. The document sits in Pages, which is also the root screen's data source, so
 * the screen and this controller read the same one. Until loadSceneData has found a document,
 * pages come back blank and groups empty.
 */
#include "scenes/MainSceneController.h"

#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"

namespace tavemo {

class MainSceneController::Pages : public SceneGroupDataSource {
 public:
  std::shared_ptr<ScenePage> pageForPageNumber(const std::string& pageKey) override {
    // The caller gets a copy, so changing it leaves the document alone. An unknown key gives a
    // blank page that still carries the scene's id.
    auto page = std::make_shared<ScenePage>();
    if (scene) {
      auto it = scene->pages.find(pageKey);
      if (it != scene->pages.end()) *page = it->second;
      page->sceneID = scene->sceneID;
    }
    return page;
  }
  std::vector<std::string> groupForGroupNumber(const std::string& groupKey) override {
    return scene ? scene->pageKeysOfGroup(groupKey) : std::vector<std::string>{};
  }
  std::shared_ptr<Scene> scene;
};

MainSceneController::MainSceneController(std::weak_ptr<SceneDataSource> datasource, std::string sceneID)
    : datasource_(std::move(datasource)),
      sceneID_(std::move(sceneID)),
      pages_(std::make_shared<Pages>()),
      root_(std::make_shared<SceneGroupController>()) {
  root_->setDatasource(pages_);
}

void MainSceneController::loadSceneData() {
  auto source = datasource_.lock();
  // A source that is gone, or has no such scene, also drops a document loaded earlier.
  pages_->scene = source ? source->sceneForSceneID(sceneID_) : nullptr;
  if (const auto& scene = pages_->scene) {
    root_->setTitle(scene->sceneTitle);
    root_->setPages(scene->pageKeysOfGroup(scene->rootGroupNum));
    root_->setNeedPageController(scene->needPageController);
    root_->setNeedPageBounces(scene->needPageBounces);
    root_->setNeedPaging(scene->needPaging);
  }
  root_->setSceneID(sceneID_);
  platform::Analytics::shared().logEvent(platform::formatText("ENTER_SCENES_%@", {sceneID_}), {{"sceneID", sceneID_}});
}

std::shared_ptr<ScenePage> MainSceneController::pageForPageNumber(const std::string& pageKey) const {
  return pages_->pageForPageNumber(pageKey);
}

std::vector<std::string> MainSceneController::groupForGroupNumber(const std::string& groupKey) const {
  return pages_->groupForGroupNumber(groupKey);
}

std::shared_ptr<const Scene> MainSceneController::scene() const { return pages_->scene; }

}  // namespace tavemo
