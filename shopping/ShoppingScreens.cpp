/*
 * Registers a factory that ignores the request and makes a new list screen on each call, so no
 * screen is shared.
 */
#include "shopping/ShoppingScreens.h"

#include "shopping/ShoppingCartMainViewController.h"

namespace tavemo {

using namespace platform::ui;

void registerShoppingScreens(ScreenRegistry& registry) {
  registry.add("shopping", ScreenPresentation::Push, [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
    return std::make_shared<ShoppingCartMainViewController>();
  });
}

}  // namespace tavemo
