// The shelf answer ("tavemo.scene.list") through the main screen's handler: read into a
// shelf, stored for the user, and laid out as rows of scene icons.

#include "account/User.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ScreenHost.h"
#include "scenes/MainSceneViewController.h"
#include "scenes/SceneWholeShelf.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ScreenHost& host = fuzz::ScreenHost::shared();
  static const std::shared_ptr<MainSceneViewController> screen = std::make_shared<MainSceneViewController>();
  host.show(screen);
  const std::string body(fuzz::text(data, size));
  screen->sceneListRetrieveRequestDone(body);
  host.settle();
  // What was stored is what the next launch starts from; stored text may be anything too.
  SceneWholeShelf::getPreviousCacheShelf(User::getInstance()->uid());
  SceneWholeShelf::initWithJsonFormatString(body);
  return 0;
}
