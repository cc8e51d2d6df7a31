#pragma once
// An illustrated guide: its groups of pages and how they scroll. The shelf's fields
// (icon, version, type, new mark, resources) are filled by the shelf, not the parser.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Json.h"
#include "platform/geometry/Geometry.h"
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

  // The shelf entry: cover URL, cover size in points (0 × 0 unless the shelf gave both),
  // version, kind ("typemagazine" or a shortcut), new mark ("1") and picture URLs.
  std::string sceneIcon;
  platform::geometry::Size iconSize;
  std::string sceneVersion;
  std::string sceneType;
  std::string sceneIsNew;
  std::vector<std::string> resources;

  static constexpr const char* kTypeMagazine = "typemagazine";
  static constexpr const char* kTypeRecipe = "typerecipe";
  static constexpr const char* kTypeFoodList = "typefoodlist";
  static constexpr const char* kTypeSearch = "typesearch";

  // The page keys of a group; none for an unknown key.
  const std::vector<std::string>& pageKeysOfGroup(const std::string& groupKey) const;

  // Per-user markers of this version in the preferences: downloaded once its document is
  // stored, opened once the user has opened it.
  bool isAlreadyDownloaded(const std::string& uid) const;
  bool isALreadyClicked(const std::string& uid) const;
  void persistIsClickedInfo(const std::string& uid) const;
  // Stores the document's JSON text for this scene and version; nothing when the document
  // is null or empty or the uid is empty.
  void persistServerResponseJson(const Json& document, const std::string& uid) const;
  // The stored document text; none without a uid or scene id, or when nothing is stored.
  static std::optional<std::string> getServerResponseJson(const std::string& uid, const std::string& sceneID,
                                                          const std::string& version);
  bool isDownloadable() const { return sceneType == kTypeMagazine; }

  // The preference keys.
  static std::string dataKey(const std::string& uid, const std::string& sceneID, const std::string& version);
  static std::string clickedKey(const std::string& uid, const std::string& sceneID, const std::string& version);
};

}  // namespace tavemo
