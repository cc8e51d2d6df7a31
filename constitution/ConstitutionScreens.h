#pragma once
// The constitution screens offered by name: "questionnaire" (argument: the gender, "1" or
// "2"), presented over the screen on view, whose result is pushed onto that screen's
// navigation stack; and "result" (argument: a stored score string, "|" and the gender),
// pushed onto the navigation stack on view.

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

void registerConstitutionScreens(platform::ui::ScreenRegistry& registry);

}  // namespace tavemo
