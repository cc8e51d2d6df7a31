#pragma once
// The screens the app opens by name: every subsystem's, registered once per process. The
// scripted tour opens any of them; the welcome screen's buttons open "login" and "register"
// (presented in the main navigation look), the main screen's bar buttons "more" (presented in
// a plain navigation controller) and "family" (pushed). A name nobody registered opens nothing.

#include "platform/ui/controllers/ScreenRegistry.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens();

}  // namespace tavemo
