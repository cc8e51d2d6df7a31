// A food search answer ("tavemo.foodsearch.getbyword"), handed to the search screen as the
// food client does and laid out.

#include "foods/FoodsSearchResultViewController.h"
#include "fuzz/FoodAnswer.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::shared_ptr<FoodsSearchResultViewController> screen = FoodsSearchResultViewController::create(0);
  fuzz::feedFoodAnswer(screen, fuzz::text(data, size));
  return 0;
}
