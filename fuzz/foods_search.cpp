// A food search answer ("tavemo.foodsearch.getbyword"), handed to the search screen as the food
// client does and laid out, so every visible row reads its item.

#include "foods/FoodsSearchResultViewController.h"
#include "fuzz/FoodAnswer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScreenHost.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ScreenHost& host = fuzz::ScreenHost::shared();
  static const std::shared_ptr<FoodsSearchResultViewController> screen = FoodsSearchResultViewController::create(0);
  host.show(screen);
  if (auto answer = fuzz::foodAnswerData(fuzz::text(data, size))) {
    screen->supermarketReceiveListData(*answer);
    host.settle();
  }
  return 0;
}
