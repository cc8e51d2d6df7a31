#pragma once
// The account screens offered by name, each presented modally inside its own navigation
// controller over the screen on view: "login", "register" and "iforget"; for a signed-in
// account "changePassword", "changeEmail", "signOutEverywhere" and "deleteAccount".

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerAccountScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
