// A food advice list answer ("tavemo.food.getAdvices"), handed to the list screen as the food
// client does and laid out, so every visible row reads its item.

#include "foods/FoodsListViewController.h"
#include "fuzz/FoodAnswer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScreenHost.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ScreenHost& host = fuzz::ScreenHost::shared();
  static const std::shared_ptr<FoodsListViewController> screen = FoodsListViewController::create(1);
  host.show(screen);
  if (auto answer = fuzz::foodAnswerData(fuzz::text(data, size))) {
    screen->supermarketReceiveListData(*answer);
    host.settle();
  }
  return 0;
}
