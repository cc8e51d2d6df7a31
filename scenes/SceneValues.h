#pragma once
// How a scene document's fields read whatever JSON type they arrive as.

#include <string>

#include "common/Json.h"

namespace tavemo {

// A number or a numeric string (leading number, else 0); anything else, missing or null: 0.
double sceneNumber(const Json& object, const std::string& key);
int sceneInteger(const Json& object, const std::string& key);
// A boolean, a number (non-zero) or a string starting with Y, y, T, t or 1–9.
bool sceneBool(const Json& object, const std::string& key);
// A string as it is; anything else: no text.
std::string sceneText(const Json& object, const std::string& key);

}  // namespace tavemo
