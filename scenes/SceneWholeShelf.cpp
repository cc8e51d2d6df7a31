/*
 * Turns the JSON document of a scene list into rows of scenes, and stores that document for later
 * reading. Each way of filling a shelf ends in setShelfWithDictionary, which checks the document,
 * builds the rows aside and then replaces rows, version and raw document together. The raw
 * document is what gets persisted, not the parsed rows, so getPreviousCacheShelf sends the stored
 * text through the same parsing again. Parsing leaves updatedTime alone; here only
 * initWithJsonFormatString dates a shelf.
 */
#include "scenes/SceneWholeShelf.h"

#include <cmath>

#include "board/TavemoUtils.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "scenes/SceneValues.h"

namespace tavemo {

namespace {

// A cover side as the shelf gives it; nonsense (negative, not finite) counts as 0.
double coverSide(const Json& entry, const char* key) {
  const double value = sceneNumber(entry, key);
  // The comparison with 0 already turns away NaN and negatives; isfinite is needed for positive
  // infinity.
  return std::isfinite(value) && value > 0 ? value : 0;
}

std::shared_ptr<Scene> sceneOfEntry(const Json& entry) {
  auto scene = std::make_shared<Scene>();
  scene->sceneID = stringForKey(entry, "sceneId");
  scene->sceneVersion = stringForKey(entry, "v");
  scene->sceneTitle = stringForKey(entry, "title");
  if (const Json* cover = objectForKeyNotNull(entry, "coverImageUrl"); cover && cover->is_string())
    scene->sceneIcon = TavemoUtils::switchIphoneRetinaImgURL(cover->get<std::string>());
  scene->sceneType = stringForKey(entry, "sceneType");
  scene->sceneIsNew = stringForKey(entry, "isNew");
  // The size is set only when both sides are present. With width -5 and height 80 it becomes 0 by
  // 80; with no height at all iconSize keeps its default.
  if (objectForKeyNotNull(entry, "width") && objectForKeyNotNull(entry, "height"))
    scene->iconSize = {coverSide(entry, "width"), coverSide(entry, "height")};
  if (const Json* resources = objectForKeyNotNull(entry, "resources"); resources && resources->is_array())
    for (const auto& url : *resources)
      if (url.is_string() && !url.get_ref<const std::string&>().empty()) scene->resources.push_back(url.get<std::string>());
  return scene;
}

}  // namespace

// Reading and writing both build the key here, so they must keep agreeing: uid "42" gives
// "42sceneshelf".
std::string SceneWholeShelf::storageKey(const std::string& uid) { return uid + "sceneshelf"; }

std::shared_ptr<SceneWholeShelf> SceneWholeShelf::initWithJsonFormatString(std::string_view text) {
  auto shelf = std::make_shared<SceneWholeShelf>();
  if (!shelf->setShelfWithJsonString(text)) return nullptr;
  shelf->updatedTime = platform::Clock::currentTime() - std::chrono::seconds(static_cast<int>(kRefreshSeconds));
  return shelf;
}

std::shared_ptr<SceneWholeShelf> SceneWholeShelf::getPreviousCacheShelf(const std::string& uid) {
  const auto text = platform::UserDefaults::standard()->stringForKey(storageKey(uid));
  if (!text || text->empty()) return nullptr;
  return initWithJsonFormatString(*text);
}

bool SceneWholeShelf::setShelfWithJsonString(std::string_view text) {
  const auto json = parseJson(text);
  return json && setShelfWithDictionary(*json);
}

bool SceneWholeShelf::setShelfWithDictionary(const Json& dictionary) {
  if (!dictionary.is_object() || dictionary.empty()) return false;
  const Json* sections = objectForKeyNotNull(dictionary, "sections");
  if (!sections || !sections->is_array()) return false;
  InsertOrderedDictionary<std::shared_ptr<SceneShelfSingleRow>> rows;
  for (const auto& section : *sections) {
    // A malformed section is skipped without rejecting the document, and so is a scene without an
    // id further down. A section with no usable scenes still becomes an empty row.
    if (!section.is_object()) continue;
    auto row = std::make_shared<SceneShelfSingleRow>();
    row->sectionID = stringForKey(section, "sectionId");
    row->sectionVersion = stringForKey(section, "v");
    row->sectionTitle = stringForKey(section, "title");
    // A row without an id could never be found again by its key.
    if (row->sectionID.empty()) continue;
    if (const Json* scenes = objectForKeyNotNull(section, "scenes"); scenes && scenes->is_array())
      for (const auto& entry : *scenes)
        if (entry.is_object() && !stringForKey(entry, "sceneId").empty()) row->addSingleScene(sceneOfEntry(entry));
    // The key is copied out first because the next call moves the row away, and the order in which
    // arguments are evaluated is not fixed.
    const std::string key = row->sectionID;
    rows.setObject(std::move(row), key);
  }
  shelfVersion = stringForKey(dictionary, "etag");
  sceneRowDataHouse = std::move(rows);
  rawDictionary = dictionary;
  return true;
}

// The versions are joined without a separator: section "7" with scene versions "3" and "5" gives
// "7.35", and a section without scenes gives "7.".
std::string SceneWholeShelf::getSectionVersion(const std::string& sectionID) const {
  const auto* row = sectionID.empty() ? nullptr : sceneRowDataHouse.objectForKey(sectionID);
  if (!row) return "-1";
  std::string versions;
  for (const auto& [id, scene] : (*row)->subScenesData) versions += scene->sceneVersion;
  return sectionID + "." + versions;
}

bool SceneWholeShelf::persistentJsonDataWithUID(const std::string& uid) const {
  // An empty uid would store the shelf under a key that belongs to no user, and a shelf never
  // filled from a document has no object to write.
  if (uid.empty() || !rawDictionary.is_object()) return false;
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(jsonText(rawDictionary), storageKey(uid));
  return defaults->synchronize();
}

std::shared_ptr<SceneShelfSingleRow> SceneWholeShelf::rowAtIndex(std::size_t index) const {
  const auto key = sceneRowDataHouse.keyAtIndex(index);
  if (!key) return nullptr;
  // The key was just read from this same dictionary, so the lookup result is dereferenced without
  // a check.
  return *sceneRowDataHouse.objectForKey(*key);
}

}  // namespace tavemo
