#pragma once
// The family screens offered by name: "family", the family list, pushed onto the navigation
// stack on view (the main screen's family button opens it).

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerFamilyScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
