// The vote count answer ("tavemo.scene.favorite") from a server that answers with the input,
// through a guide page's handler: the page shows a count, an alert, or logs the failure.

#include "fuzz/AnswerServer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScreenHost.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/RunLoop.h"
#include "scenes/PageViewController.h"

using namespace tavemo;

namespace {
std::shared_ptr<ScenePage> votedPage() {
  auto page = std::make_shared<ScenePage>();
  page->sceneID = "winter";
  page->pageID = "cover";
  page->pageType = 1;
  page->iLikeIsShow = true;
  return page;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::AnswerServer& server = fuzz::AnswerServer::shared();
  fuzz::ScreenHost& host = fuzz::ScreenHost::shared();
  static const std::shared_ptr<PageViewController> screen = PageViewController::initWithPage(votedPage(), false);
  host.show(screen);
  server.answerWith(fuzz::text(data, size));
  screen->voteBG()->setHighlighted(false);
  const std::size_t failures = platform::Analytics::shared().errors("-2002").size();
  screen->getNewILikeCount(false);
  FUZZ_CHECK(platform::RunLoop::main().runUntil(
      [&] {
        return screen->voteBG()->isHighlighted() || host.driver().currentAlert() ||
               platform::Analytics::shared().errors("-2002").size() > failures;
      },
      30));
  host.settle();
  return 0;
}
