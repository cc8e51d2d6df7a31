#include "app/AppScreens.h"

#include "account/AccountScreens.h"
#include "constitution/ConstitutionScreens.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens() {
  static platform::ui::ScreenRegistry registry = [] {
    platform::ui::ScreenRegistry r;
    // Each subsystem adds its screens.
    for (auto registerScreens : {registerAccountScreens, registerConstitutionScreens}) registerScreens(r);
    return r;
  }();
  return registry;
}

}  // namespace tavemo
