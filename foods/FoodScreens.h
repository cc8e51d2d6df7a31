#pragma once
// The food screens offered by name: "foodlist" (argument: the category, 18 when empty),
// pushed onto the navigation stack on view.

#include "platform/ui/ScreenRegistry.h"

namespace tavemo {

void registerFoodScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
