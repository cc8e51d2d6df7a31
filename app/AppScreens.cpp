/*
 * Fills one registry of named screens by passing it through each subsystem's registration
 * function.
 */
#include "app/AppScreens.h"

#include "account/AccountScreens.h"
#include "board/BoardScreens.h"
#include "constitution/ConstitutionScreens.h"
#include "family/FamilyScreens.h"
#include "foods/FoodScreens.h"
#include "more/MoreScreens.h"
#include "scenes/ScenePageScreens.h"
#include "shopping/ShoppingScreens.h"

namespace tavemo {

platform::ui::ScreenRegistry& appScreens() {
  // The initializer runs once, on the first call, even if several threads arrive together. Later
  // calls get the same object by reference, already filled.
  static platform::ui::ScreenRegistry registry = [] {
    platform::ui::ScreenRegistry r;
    // Each subsystem adds its screens.
    for (auto registerScreens : {registerAccountScreens, registerConstitutionScreens, registerFamilyScreens,
                                 registerShoppingScreens, registerBoardScreens, registerFoodScreens,
                                 registerSceneScreens, registerMoreScreens})
      registerScreens(r);
    return r;
  }();
  return registry;
}

}  // namespace tavemo
