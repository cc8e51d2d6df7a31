#pragma once
// The caution lines of a guide's goods entry that concern one person. A guide is stored per
// version while a person's diseases change, so the entry brings the rule table's caution for
// every disease it does not suit ("cautions": [{"disease": "7", "text": "…"}]) and the screen
// picks the ones of the diseases the signed-in user has now.

#include <string>
#include <vector>

#include "common/Json.h"

namespace tavemo {

// In the entry's order, once each; `diseaseIds` is the user's list ("3,7").
std::vector<std::string> goodsCautions(const Json& item, const std::string& diseaseIds);

}  // namespace tavemo
