#include "app/AppScreens.h"

#include "constitution/ConstitutionScreens.h"
#include "family/FamilyScreens.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens() {
  static platform::ui::ScreenRegistry registry = [] {
    platform::ui::ScreenRegistry r;
    // Each subsystem adds its screens; the login and registration screens join here.
    for (auto registerScreens : {registerConstitutionScreens, registerFamilyScreens}) registerScreens(r);
    return r;
  }();
  return registry;
}

}  // namespace tavemo
