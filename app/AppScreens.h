#pragma once
// The screens the app opens by name (the welcome screen's account buttons, the scripted
// tour): every subsystem's, registered once per process.

#include "platform/ui/ScreenRegistry.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens();

}  // namespace tavemo
