#pragma once
// One page of a scene: a content page (type 1) or a goods-list page, with its header
// pictures, rows, goods-list sections and vote button.

#include <memory>
#include <string>
#include <vector>

#include "common/Json.h"
#include "platform/geometry/Geometry.h"
#include "scenes/ScenePageContentProtocol.h"
#include "scenes/ScenePageImage.h"

namespace tavemo {

struct ScenePage {
  std::string sceneID;
  std::string pageID;
  int pageType = 0;
  std::vector<std::shared_ptr<ScenePageImage>> headerImages;
  std::vector<std::shared_ptr<ScenePageContentProtocol>> contents;
  Json goodsList = Json::array();
  std::string mask;
  int animationSpan = 0;
  int borderStyle = 0;
  int footerStyle = 0;
  int headerHeight = 0;
  bool iLikeIsShow = false;
  platform::geometry::Point iLikePosition;
  std::string iLikeTitle = "喜欢";
  bool isNavigationBarHidden = true;
  bool needScrollBar = false;

  bool isContentPage() const { return pageType == 1; }
};

}  // namespace tavemo
