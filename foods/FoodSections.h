#pragma once
// The sections of a food list answer in the one shape the list screens read.

#include "common/Json.h"

namespace tavemo {

// An array of {"section": object, "items": array of objects}: entries of `data` that are
// not objects are left out, as are items that are not; a "section" or "items" of the wrong
// type reads as empty. Anything but an array gives no sections.
Json foodSections(const Json& data);

}  // namespace tavemo
