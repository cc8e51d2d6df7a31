/*
 * Wraps JSON parsing, writing and lookup so that missing, null or wrongly typed values come back
 * as null pointers or empty text. The typed lookups all go through objectForKeyNotNull, and the
 * pointers they return point into the object passed in, so they last only as long as it does.
 */
#include "common/Json.h"

#include "common/TextConventions.h"
#include "platform/foundation/BoundedJson.h"

namespace tavemo {

std::optional<Json> parseJson(std::string_view text) { return platform::parseBoundedJson<Json>(text); }

// The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
std::string jsonText(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const Json* objectForKeyNotNull(const Json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string jsonString(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) {
    // Unsigned values need their own path, since one above the int64 maximum would turn negative
    // in the signed conversion.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    return decimalText(value.get<std::int64_t>());
  }
  if (value.is_number_float()) return decimalText(value.get<double>());
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return {};
}

std::string stringForKey(const Json& object, const std::string& key) {
  const Json* v = objectForKeyNotNull(object, key);
  return v ? jsonString(*v) : std::string();
}

const Json* arrayForKey(const Json& object, const std::string& key) {
  const Json* v = objectForKeyNotNull(object, key);
  return v && v->is_array() ? v : nullptr;
}

const Json* dictionaryForKey(const Json& object, const std::string& key) {
  const Json* v = objectForKeyNotNull(object, key);
  return v && v->is_object() ? v : nullptr;
}

}  // namespace tavemo
