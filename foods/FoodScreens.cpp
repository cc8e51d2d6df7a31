#include "foods/FoodScreens.h"

#include <charconv>

#include "foods/FoodsListViewController.h"
#include "foods/FoodsSearchResultViewController.h"
#include "foods/RecipesListViewController.h"

namespace tavemo {

using namespace platform::ui;

void registerFoodScreens(ScreenRegistry& registry) {
  registry.add("foodlist", ScreenPresentation::Push, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    int cid = 18;
    if (!request.argument.empty()) {
      const char* end = request.argument.data() + request.argument.size();
      auto [ptr, ec] = std::from_chars(request.argument.data(), end, cid);
      if (ec != std::errc() || ptr != end || cid < 18 || cid > 21) return nullptr;
    }
    return FoodsListViewController::create(cid);
  });
  // The people picker lives in its owner's table: the food list of category 18, picker open.
  registry.add("peoplepicker", ScreenPresentation::Push, [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
    return FoodsListViewController::create(18, true);
  });
  registry.add("foodsearch", ScreenPresentation::Push, [](const ScreenRequest&) -> std::shared_ptr<ViewController> {
    return FoodsSearchResultViewController::create(0);
  });
  registry.add("recipes", ScreenPresentation::Push, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    // The collection id travels as text into a signed request; digits only.
    const std::string cid = request.argument.empty() ? "1" : request.argument;
    if (cid.size() > 9 || cid.find_first_not_of("0123456789") != std::string::npos) return nullptr;
    return RecipesListViewController::create(cid);
  });
}

}  // namespace tavemo
