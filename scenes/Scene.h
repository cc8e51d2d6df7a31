#pragma once
// An illustrated guide: its groups of pages and how they scroll. The shelf's fields
// (icon, version, type, new mark, resources) are filled by the shelf, not the parser.

#include <map>
#include <string>
#include <vector>

#include "common/Json.h"
#include "scenes/ScenePage.h"

namespace tavemo {

struct Scene {
  std::string sceneID;
  std::string sceneTitle;
  std::string rootGroupNum;
  std::map<std::string, std::vector<std::string>> groups;
  std::map<std::string, ScenePage> pages;
  bool needPageBounces = false;
  bool needPageController = false;
  bool needPaging = false;

  std::string sceneIcon;
  double iconSize = 0;
  std::string sceneVersion;
  int sceneType = 0;
  bool sceneIsNew = false;
  Json resources = Json::array();

  // The page keys of a group; none for an unknown key.
  const std::vector<std::string>& pageKeysOfGroup(const std::string& groupKey) const;
};

}  // namespace tavemo
