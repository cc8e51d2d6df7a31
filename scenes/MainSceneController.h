#pragma once
// An opened scene: its document, asked of the shelf, and the root group screen that shows
// the group the document opens with. It answers the group screens' page and group questions.

#include <memory>
#include <string>
#include <vector>

#include "scenes/SceneDataSource.h"
#include "scenes/SceneGroupController.h"

namespace tavemo {

class MainSceneController {
 public:
  MainSceneController(std::weak_ptr<SceneDataSource> datasource, std::string sceneID);

  // Asks the data source for the document and sets up the root group screen from it.
  void loadSceneData();
  std::shared_ptr<SceneGroupController> rootSceneGroupController() const { return root_; }

  std::shared_ptr<ScenePage> pageForPageNumber(const std::string& pageKey) const;
  std::vector<std::string> groupForGroupNumber(const std::string& groupKey) const;

  const std::string& sceneID() const { return sceneID_; }
  // Null until loaded, or when the data source had no document.
  std::shared_ptr<const Scene> scene() const;

 private:
  class Pages;

  std::weak_ptr<SceneDataSource> datasource_;
  std::string sceneID_;
  // Shared with every group screen of this scene, so a pushed screen never outlives it.
  std::shared_ptr<Pages> pages_;
  std::shared_ptr<SceneGroupController> root_;
};

}  // namespace tavemo
