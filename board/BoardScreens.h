#pragma once
// The board screens offered by name: "board" (the strip of the chosen people above an empty
// area, pushed onto the navigation stack on view; a tapped sentence pushes the detail) and
// "yijiDetail" (argument: {"yi": items, "ji": items, "name": text} as JSON), pushed.

#include "platform/ui/ScreenRegistry.h"

namespace tavemo {

void registerBoardScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
