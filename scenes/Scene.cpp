/*
 * Looks up the page keys of a group in memory and keeps two entries per user in the preferences:
 * the scene's document text and the mark that it was opened. Both keys carry user, scene and
 * version, so a new version starts out as neither downloaded nor opened. The checks, the writers
 * and the reader build their keys through the same two functions, which keeps them in agreement.
 */
#include "scenes/Scene.h"

#include "platform/foundation/UserDefaults.h"

namespace tavemo {

namespace {

// A missing entry and an empty text both count as not set.
bool hasNonEmptyValue(const std::string& key) {
  const auto value = platform::UserDefaults::standard()->stringForKey(key);
  return value && !value->empty();
}

}  // namespace

const std::vector<std::string>& Scene::pageKeysOfGroup(const std::string& groupKey) const {
  // Static, because the function returns a reference and that must outlive the call.
  static const std::vector<std::string> none;
  const auto found = groups.find(groupKey);
  return found == groups.end() ? none : found->second;
}

// User "u", scene "12" and version "3" give "u.scenes.12.3.data".
std::string Scene::dataKey(const std::string& uid, const std::string& sceneID, const std::string& version) {
  return uid + ".scenes." + sceneID + "." + version + ".data";
}

std::string Scene::clickedKey(const std::string& uid, const std::string& sceneID, const std::string& version) {
  return uid + "." + sceneID + "." + version + ".scenes.clicked";
}

bool Scene::isAlreadyDownloaded(const std::string& uid) const {
  return hasNonEmptyValue(dataKey(uid, sceneID, sceneVersion));
}

bool Scene::isALreadyClicked(const std::string& uid) const {
  return hasNonEmptyValue(clickedKey(uid, sceneID, sceneVersion));
}

void Scene::persistIsClickedInfo(const std::string& uid) const {
  auto defaults = platform::UserDefaults::standard();
  defaults->setString("1", clickedKey(uid, sceneID, sceneVersion));
  defaults->synchronize();
}

void Scene::persistServerResponseJson(const Json& document, const std::string& uid) const {
  // Returning here leaves an earlier stored copy as it was.
  if (uid.empty() || document.is_null() || document.empty()) return;
  auto defaults = platform::UserDefaults::standard();
  defaults->setString(jsonText(document), dataKey(uid, sceneID, sceneVersion));
  defaults->synchronize();
}

std::optional<std::string> Scene::getServerResponseJson(const std::string& uid, const std::string& sceneID,
                                                        const std::string& version) {
  // An entry without a version still has its one key, so downloaded and stored agree.
  if (uid.empty() || sceneID.empty()) return std::nullopt;
  return platform::UserDefaults::standard()->stringForKey(dataKey(uid, sceneID, version));
}

}  // namespace tavemo
