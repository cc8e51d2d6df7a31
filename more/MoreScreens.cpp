#include "more/MoreScreens.h"

#include "more/MoreViewController.h"

namespace tavemo {

using namespace platform::ui;

void registerMoreScreens(ScreenRegistry& registry) {
  // The main screen puts the menu into a navigation controller of its own.
  registry.add("more", ScreenPresentation::Present, [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
    return std::make_shared<MoreViewController>();
  });
}

}  // namespace tavemo
