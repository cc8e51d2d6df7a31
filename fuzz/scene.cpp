// A guide document as the scene downloads and stores it: parsed into the scene model, each
// row measured and described, and the document stored and read back as a later launch does.

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/RunLoop.h"
#include "scenes/SceneParser.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::sandbox();
  const std::string_view text = fuzz::text(data, size);
  std::optional<Scene> scene = SceneParser::getSceneFromJsonString(text);
  if (!scene) return 0;
  for (const auto& [key, page] : scene->pages)
    for (const auto& content : page.contents) {
      FUZZ_CHECK(content != nullptr);
      content->getSize();
      content->targetGroupNumber();
      content->description();
    }
  for (const auto& [group, keys] : scene->groups) scene->pageKeysOfGroup(group);
  const std::string version(1, '1');
  scene->sceneVersion = version;
  if (auto document = SceneParser::getSceneDicFromJsonString(text)) {
    scene->persistServerResponseJson(*document, "7");
    if (auto stored = Scene::getServerResponseJson("7", scene->sceneID, version))
      FUZZ_CHECK(SceneParser::getSceneFromJsonString(*stored).has_value());
  }
  platform::RunLoop::main().runUntilIdle();
  return 0;
}
