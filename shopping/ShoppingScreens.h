#pragma once
// The shopping list offered by name: "shopping", today's list, pushed onto the navigation
// stack on view.

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerShoppingScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
