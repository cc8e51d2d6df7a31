/*
 * Collects the scenes of one shelf row in insertion order and adds up the space their covers need.
 */
#include "scenes/SceneShelfSingleRow.h"

#include <algorithm>
#include <cmath>

namespace tavemo {

void SceneShelfSingleRow::addSingleScene(std::shared_ptr<Scene> scene) {
  if (!scene) return;
  // Copied before the call, because the move could empty the pointer before the id is read through
  // it.
  const std::string key = scene->sceneID;
  subScenesData.setObject(std::move(scene), key);
}

platform::geometry::Size SceneShelfSingleRow::calculateRowSize() const {
  double width = kLeadingWidth;
  double height = kMinimumHeight;
  for (const auto& [id, scene] : subScenesData) {
    // The shelf controller advances its cover positions by the same truncated step. From 12,
    // covers 60.5 and 70 wide give 82 and then 162.
    width = std::trunc(width + scene->iconSize.width + kCoverSpacing);
    height = std::max(height, scene->iconSize.height);
  }
  return {width, std::trunc(height)};
}

}  // namespace tavemo
