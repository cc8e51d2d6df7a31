// A food advice list answer ("tavemo.food.getAdvices"), handed to the list screen as the food
// client does and laid out.

#include "foods/FoodsListViewController.h"
#include "fuzz/FoodAnswer.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::shared_ptr<FoodsListViewController> screen = FoodsListViewController::create(1);
  fuzz::feedFoodAnswer(screen, fuzz::text(data, size));
  return 0;
}
