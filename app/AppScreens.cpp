#include "app/AppScreens.h"

#include "board/BoardScreens.h"
#include "constitution/ConstitutionScreens.h"
#include "shopping/ShoppingScreens.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens() {
  static platform::ui::ScreenRegistry registry = [] {
    platform::ui::ScreenRegistry r;
    // Each subsystem adds its screens; the login and registration screens join here.
<<<<<<< HEAD
    for (auto registerScreens : {registerConstitutionScreens, registerShoppingScreens}) registerScreens(r);
=======
    for (auto registerScreens : {registerConstitutionScreens, registerBoardScreens}) registerScreens(r);
>>>>>>> board-client
    return r;
  }();
  return registry;
}

}  // namespace tavemo
