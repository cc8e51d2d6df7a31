#pragma once
// JSON helpers on nlohmann::ordered_json (keeps the order keys arrive in).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tavemo {

using Json = nlohmann::ordered_json;

// Parses text without throwing; nothing for malformed input.
std::optional<Json> parseJson(std::string_view text);
// Compact text with Chinese kept as UTF-8.
std::string jsonText(const Json& value);

// The value under key, or null when the key is missing, the value is JSON null,
// or `object` is not an object.
const Json* objectForKeyNotNull(const Json& object, const std::string& key);

// Text of a scalar as the app stores it: strings as they are, numbers in decimal,
// booleans as "1"/"0"; "" for null, missing, arrays and objects.
std::string jsonString(const Json& value);
std::string stringForKey(const Json& object, const std::string& key);

// The value under key when it has that type; null otherwise (missing, null, another type).
const Json* arrayForKey(const Json& object, const std::string& key);
const Json* dictionaryForKey(const Json& object, const std::string& key);

}  // namespace tavemo
