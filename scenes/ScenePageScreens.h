#pragma once
// The scene screens offered by name: "scene" (argument: the name of a guide document among
// the tour's resources, letters, digits, "-" and "_" only) opens it as the shelf would.

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerSceneScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
