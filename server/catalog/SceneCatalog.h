#pragma once
// The shelf of illustrated guides: the content files under the content folder's "scenes/"
// (shelf.json and one file per shelf entry in guides/), loaded once per folder and checked as
// they load, and the shelf and scene documents the scene methods answer for one viewer.
//
// In the content files a picture is named "picture:<file>"; it is served from
// "/m/kx/scenes/<scene id>/<file>" and its reference becomes that URL. Goods lists name foods
// by id; they are filled from the food catalogue for the viewer's constitution type, through
// the rule table.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/Json.h"
#include "server/catalog/FoodCatalog.h"

namespace tavemo::server {

class SceneCatalog {
 public:
  // What a request tells of its user; any of it may be empty or malformed.
  struct Viewer {
    std::string tizhi;     // "A" … "I", "N"
    std::string gender;    // "1", "2", "0"
    std::string birthday;  // "yyyyMMdd"
    std::string province;
    std::string city;
    std::string today;  // "yyyyMMdd": picks the season and the age
  };

  static constexpr const char* kPicturePrefix = "picture:";
  static constexpr const char* kPicturePath = "/m/kx/scenes/";

  // The catalogue of `contentDir`, loaded on first use; null with `error` when its files are
  // missing or do not hold together.
  static std::shared_ptr<const SceneCatalog> forContent(const std::filesystem::path& contentDir, std::string& error);
  // Loads and checks without caching.
  static std::unique_ptr<SceneCatalog> load(const std::filesystem::path& contentDir, std::string& error);

  // The shelf document ("etag", "sections") for the viewer, pictures under `baseUrl`.
  Json shelf(const Viewer& viewer, const std::string& baseUrl) const;
  // The scene document of a downloadable guide for the viewer; nothing for an unknown id or
  // a shortcut entry.
  std::optional<Json> document(const std::string& sceneId, const Viewer& viewer, const std::string& baseUrl) const;
  // Whether the id is a downloadable guide (not a shortcut).
  bool hasGuide(const std::string& sceneId) const;
  // Whether the guide has a page with that "pageID".
  bool hasPage(const std::string& sceneId, const std::string& pageId) const;

  // "spring", "summer", "autumn" or "winter" of a "yyyyMMdd" day, by the solar term in force
  // (立春 to 谷雨 is spring); "" for a malformed day.
  static std::string seasonOf(const std::string& day);
  // Whole years from `birthday` to `today` (both "yyyyMMdd"), or nothing.
  static std::optional<int> ageOn(const std::string& birthday, const std::string& today);

  std::vector<std::string> sceneIds() const;

 private:
  struct Entry {
    std::string id, type, title, isNew, cover;
    double width = 0, height = 0;
    Json audience;  // object: conditions on the viewer, all of which must hold
    Json document;  // null for shortcuts
    std::set<std::string> pageIds;
    std::string picturesDigest;  // over the bytes of every picture file of the entry
  };
  struct Section {
    std::string id, title, pick;  // pick: "" (the listed entries) or "audience"
    std::vector<std::string> scenes;
    std::vector<std::string> pickOrder;  // audience keys, most telling first
    bool matchingFirst = false;
    std::size_t limit = 0;
  };

  bool matches(const Entry& entry, const Viewer& viewer) const;
  int rank(const Entry& entry, const Section& section) const;
  std::vector<const Entry*> entriesOf(const Section& section, const Viewer& viewer) const;
  // The document with its goods filled for `tizhi`, pictures still named "picture:…": each
  // entry with its facts (the food's tags) and every disease's caution line for it, and none
  // that the type must never be offered.
  Json filledDocument(const Entry& entry, const std::string& tizhi) const;
  Json goodsItem(std::size_t food, const std::vector<FoodCatalog::Person>& people) const;
  std::string versionOf(const Entry& entry, const std::string& tizhi) const;

  std::vector<Section> sections_;
  std::map<std::string, Entry> entries_;
  std::vector<std::string> order_;  // entry ids in the order of first appearance on the shelf
  std::set<std::string> southProvinces_;
  std::shared_ptr<const FoodCatalog> foods_;
  mutable std::mutex versionsMutex_;
  mutable std::map<std::pair<std::string, std::string>, std::string> versions_;  // (id, tizhi) → version
};

}  // namespace tavemo::server
