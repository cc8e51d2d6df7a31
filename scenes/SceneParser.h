#pragma once
// A scene document (JSON) into the scene model. Missing or mistyped values take their
// defaults; text that is not a JSON object gives no scene.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Json.h"
#include "scenes/Scene.h"

namespace tavemo {

class SceneParser {
 public:
  static std::optional<Scene> getSceneFromJsonString(std::string_view text);
  static std::optional<Json> getSceneDicFromJsonString(std::string_view text);
  static std::optional<Scene> getSceneFromDictionary(const Json& dictionary);
  static ScenePage getScenePageFromDic(const Json& dictionary, const std::string& sceneID);
  // None for an unrecognised content type (reported as "-2001").
  static std::shared_ptr<ScenePageContentProtocol> getContentFromDic(const Json& dictionary,
                                                                     const std::string& sceneID);
};

}  // namespace tavemo
