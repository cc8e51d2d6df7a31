#pragma once
// The shelf of scenes as the list request delivers it: rows in the order of "sections",
// each keyed by its section id, the shelf's version and when it last came from the server.
// Stored per user as the JSON text of the document received.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/InsertOrderedDictionary.h"
#include "common/Json.h"
#include "scenes/SceneShelfSingleRow.h"

namespace tavemo {

class SceneWholeShelf {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  // A shelf younger than this is not asked for again.
  static constexpr double kRefreshSeconds = 120;

  // A shelf from stored JSON text, dated 120 seconds back so the next refresh asks the
  // server; none when the text holds no usable shelf.
  static std::shared_ptr<SceneWholeShelf> initWithJsonFormatString(std::string_view text);
  // The shelf stored for the user; none when nothing (or nothing usable) is stored.
  static std::shared_ptr<SceneWholeShelf> getPreviousCacheShelf(const std::string& uid);
  // The preference key of a user's shelf.
  static std::string storageKey(const std::string& uid);

  // Rebuild from a document. A document that is not an object, is empty, or whose
  // "sections" is not a list changes nothing and answers false.
  bool setShelfWithJsonString(std::string_view text);
  bool setShelfWithDictionary(const Json& dictionary);
  // The section id, "." and its scenes' versions in row order; "-1" for an empty id or one
  // not on the shelf.
  std::string getSectionVersion(const std::string& sectionID) const;
  // Stores `rawDictionary` under the user's key; false when it could not be written.
  bool persistentJsonDataWithUID(const std::string& uid) const;

  // The row at a position, or null.
  std::shared_ptr<SceneShelfSingleRow> rowAtIndex(std::size_t index) const;

  std::string shelfVersion;
  InsertOrderedDictionary<std::shared_ptr<SceneShelfSingleRow>> sceneRowDataHouse;
  std::optional<TimePoint> updatedTime;
  Json rawDictionary;
};

}  // namespace tavemo
