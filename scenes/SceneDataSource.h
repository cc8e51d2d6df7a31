#pragma once
// How an opened scene reaches its document, and how its group screen says it is done.

#include <memory>
#include <string>

#include "scenes/Scene.h"

namespace tavemo {

class SceneDataSource {
 public:
  virtual ~SceneDataSource() = default;
  // The parsed document of that scene for the signed-in user at the shelf entry's version, or null.
  virtual std::shared_ptr<Scene> sceneForSceneID(const std::string& sceneID) = 0;
};

class SceneGroupControllerDelegate {
 public:
  virtual ~SceneGroupControllerDelegate() = default;
  virtual void SceneGroupControllerExit() = 0;
};

}  // namespace tavemo
