#pragma once
// One row of the shelf: a titled section of covers, left to right, keyed by scene id.

#include <memory>
#include <string>

#include "common/InsertOrderedDictionary.h"
#include "platform/geometry/Geometry.h"
#include "scenes/Scene.h"

namespace tavemo {

class SceneShelfSingleRow {
 public:
  // Space before the first cover and after each one, and the lowest row height.
  static constexpr double kLeadingWidth = 12;
  static constexpr double kCoverSpacing = 10;
  static constexpr double kMinimumHeight = 80;

  std::string sectionID;
  std::string sectionTitle;
  std::string sectionVersion;
  InsertOrderedDictionary<std::shared_ptr<Scene>> subScenesData;

  // Stores the scene under its id (a repeated id replaces the earlier scene in its place);
  // null is ignored.
  void addSingleScene(std::shared_ptr<Scene> scene);
  // Width: 12, then each cover's width + 10, truncated to whole points as it grows; height:
  // the tallest cover, at least 80, truncated.
  platform::geometry::Size calculateRowSize() const;
};

}  // namespace tavemo
