#pragma once
// The More menu offered by name: "more", which the main screen presents in a plain
// navigation controller of its own.

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerMoreScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
