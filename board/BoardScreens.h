#pragma once
// The board screen offered by name: "yijiDetail" (argument: {"yi": items, "ji": items,
// "name": text} as JSON), pushed onto the navigation stack on view. The strip itself lives
// on the main screen.

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerBoardScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
