/*
 * Registers a maker for the "scene" screen, which reads a guide from the bundled resources, parses
 * it and returns a navigation container ready to present. A BundledScene serves as both data
 * source and exit delegate of the guide's controller, and the environment keeps the latest one.
 */
#include "scenes/ScenePageScreens.h"

#include <system_error>

#include "common/TextConventions.h"
#include "kit/SceneNavigationController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "scenes/MainSceneController.h"
#include "scenes/SceneParser.h"

namespace tavemo {

using namespace platform::ui;

namespace {

// A bundled guide, opened: its document, its scene and the container showing it.
class BundledScene : public SceneDataSource, public SceneGroupControllerDelegate {
 public:
  // There is just one document here, so the requested id is not looked at.
  std::shared_ptr<Scene> sceneForSceneID(const std::string&) override { return scene; }
  void SceneGroupControllerExit() override {
    if (auto shown = container.lock()) shown->dismissScene(true);
  }
  std::shared_ptr<Scene> scene;
  std::unique_ptr<MainSceneController> controller;
  // Weak, so that this object does not keep a closed container alive.
  std::weak_ptr<SceneNavigationController> container;
};

// Screens are made on the main thread only.
struct LastBundledScene {
  std::shared_ptr<BundledScene> scene;
};

}  // namespace

void registerSceneScreens(ScreenRegistry& registry) {
  registry.add("scene", ScreenPresentation::Present, [](const ScreenRequest& request) -> std::shared_ptr<ViewController> {
    // The argument becomes part of a file path, so it is checked before the path is built.
    if (!isPlainId(request.argument)) return nullptr;
    std::error_code ec;
    auto file = platform::AppFolders::current().resources / "tour" / (request.argument + ".json");
    auto text = platform::FileSystem::current().read(file, platform::kResourceFileLimit, ec);
    auto parsed = text ? SceneParser::getSceneFromJsonString(*text) : std::nullopt;
    if (!parsed) return nullptr;
    // The last bundled scene opened stays alive while its container is shown.
    auto& opened = platform::Environment::current().object<LastBundledScene>()->scene;
    // opened refers to the environment's slot, so this assignment lets go of the previous guide.
    opened = std::make_shared<BundledScene>();
    opened->scene = std::make_shared<Scene>(std::move(*parsed));
    opened->controller = std::make_unique<MainSceneController>(opened, opened->scene->sceneID);
    // The data source already has its scene at this point, and the root controller is asked for
    // only after loading.
    opened->controller->loadSceneData();
    opened->controller->rootSceneGroupController()->setDelegate(opened);
    auto container = std::make_shared<SceneNavigationController>(opened->controller->rootSceneGroupController());
    opened->container = container;
    return container;
  });
}

}  // namespace tavemo
