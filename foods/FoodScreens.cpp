/*
 * Registers "foodlist" with a factory that turns the text argument into a category and builds its
 * screen.
 */
#include "foods/FoodScreens.h"

#include <charconv>

#include "foods/FoodsListViewController.h"

namespace tavemo {

using namespace platform::ui;

void registerFoodScreens(ScreenRegistry& registry) {
  registry.add("foodlist", ScreenPresentation::Push, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    int cid = 18;
    if (!request.argument.empty()) {
      const char* end = request.argument.data() + request.argument.size();
      auto [ptr, ec] = std::from_chars(request.argument.data(), end, cid);
      // The whole argument must parse: "20" passes, while "20x" stops early and "22" is out of
      // range.
      if (ec != std::errc() || ptr != end || cid < 18 || cid > 21) return nullptr;
    }
    return FoodsListViewController::create(cid);
  });
}

}  // namespace tavemo
