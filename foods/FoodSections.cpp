/*
 * Rebuilds a food list answer into uniform sections, so readers can use both keys without checking
 * for them.
 */
#include "foods/FoodSections.h"

namespace tavemo {

Json foodSections(const Json& data) {
  Json sections = Json::array();
  if (!data.is_array()) return sections;
  for (const Json& entry : data) {
    if (!entry.is_object()) continue;
    Json items = Json::array();
    if (const Json* given = arrayForKey(entry, "items"))
      for (const Json& item : *given)
        if (item.is_object()) items.push_back(item);
    // An entry without a usable header keeps its place with an empty object.
    const Json* header = dictionaryForKey(entry, "section");
    sections.push_back({{"section", header ? *header : Json::object()}, {"items", std::move(items)}});
  }
  return sections;
}

}  // namespace tavemo
