/*
 * Turns an image reference into a picture by its kind: a cache file, a file in the app's folders
 * or a named resource. Nothing is downloaded here, and a reference whose path is refused gives
 * null.
 */
#include "scenes/SceneImageLoading.h"

#include "platform/render/Image.h"
#include "scenes/SceneImageReference.h"

namespace tavemo {

using platform::render::Image;

std::shared_ptr<Image> loadSceneImage(const std::string& sceneID, const std::string& reference, bool loadsRemote) {
  if (reference.empty()) return nullptr;
  switch (SceneImageReference::kind(reference)) {
    case SceneImageReference::Kind::Remote: {
      if (!loadsRemote) return nullptr;
      const auto path = SceneImageReference::localCachePath(sceneID, reference);
      return path ? Image::fromFile(*path) : nullptr;
    }
    case SceneImageReference::Kind::File:
    case SceneImageReference::Kind::FileURL: {
      const auto path = SceneImageReference::localFile(reference);
      return path ? Image::fromFile(*path) : nullptr;
    }
    case SceneImageReference::Kind::Resource:
      return Image::named(reference);
  }
  // Each kind returns inside the switch; this covers a value outside the enum.
  return nullptr;
}

}  // namespace tavemo
