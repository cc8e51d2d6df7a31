// The recipe list answer ("tavemo.recipe.get") from a server that answers with the input,
// through the recipe screen's handler, laid out with its rows (whose thumbnails come from
// the same server, so the input is a picture too).

#include "foods/RecipesListViewController.h"
#include "fuzz/AnswerServer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScreenHost.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ResponseCache.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::AnswerServer& server = fuzz::AnswerServer::shared();
  fuzz::ScreenHost& host = fuzz::ScreenHost::shared();
  static const std::shared_ptr<RecipesListViewController> screen = RecipesListViewController::create("1");
  host.show(screen);
  server.answerWith(fuzz::text(data, size));
  // Each input is a fresh answer, not the one stored for the day.
  platform::http::ResponseCache::shared()->removeAll();
  screen->requestRecipeData();
  FUZZ_CHECK(platform::RunLoop::main().runUntil([&] { return !screen->isLoadingData(); }, 30));
  host.settle();
  return 0;
}
