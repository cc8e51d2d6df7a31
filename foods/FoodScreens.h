#pragma once
// The food screens offered by name, pushed onto the navigation stack on view: "foodlist"
// (argument: the category, 18 when empty), "foodsearch", "peoplepicker" (the food list with its people picker open) and "recipes" (argument: the
// collection id, 1 when empty).

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerFoodScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
