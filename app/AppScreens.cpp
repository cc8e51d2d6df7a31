#include "app/AppScreens.h"

#include "constitution/ConstitutionScreens.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens() {
  static platform::ui::ScreenRegistry registry = [] {
    platform::ui::ScreenRegistry r;
    // Each subsystem adds its screens; the login and registration screens join here.
    for (auto registerScreens : {registerConstitutionScreens}) registerScreens(r);
    return r;
  }();
  return registry;
}

}  // namespace tavemo
