/*
 * Resolves a picture reference into a size, a loaded image or a URL. The kind of imageName, as
 * SceneImageReference sorts it, decides the URL, while getSize turns to getImage when the document
 * gave no full size. sceneID must be set along with imageName, because loading and cache lookups
 * use both.
 */
#include "scenes/ScenePageImage.h"

#include "platform/render/Image.h"
#include "scenes/SceneImageLoading.h"
#include "scenes/SceneImageReference.h"

namespace tavemo {

using platform::geometry::Size;

Size ScenePageImage::getSize() const {
  // Both must be set: 320 × 0 counts as no size and the picture's own is used, so merely asking
  // for the size can load the image.
  if (imageWidth != 0 && imageHeight != 0) return {imageWidth, imageHeight};
  const auto image = getImage();
  return image ? image->size() : Size{0, 0};
}

std::string ScenePageImage::description() const {
  return "type:<" + std::to_string(contentType) + ">\timageName:" + imageName;
}

std::shared_ptr<platform::render::Image> ScenePageImage::getImage() const {
  // A failed load leaves image_ null, so the next call tries again.
  if (!image_) image_ = loadSceneImage(sceneID, imageName, true);
  return image_;
}

std::optional<std::string> ScenePageImage::getImageURL() const {
  if (imageName.empty()) return std::nullopt;
  switch (SceneImageReference::kind(imageName)) {
    case SceneImageReference::Kind::Remote:
      // A usable cached copy turns the remote reference into a file URL, so the picture can be
      // read from disk.
      if (hasLocalCache()) return SceneImageReference::fileURL(*getLocalCachePath());
      return imageName;
    case SceneImageReference::Kind::File:
    case SceneImageReference::Kind::FileURL:
      return imageName;
    case SceneImageReference::Kind::Resource:
      if (const auto file = SceneImageReference::resourceFile(imageName)) return SceneImageReference::fileURL(*file);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> ScenePageImage::getLocalCachePath() const {
  return SceneImageReference::localCachePath(sceneID, imageName);
}

bool ScenePageImage::hasLocalCache() const { return SceneImageReference::hasUsableCache(sceneID, imageName); }

bool ScenePageImage::isGifAnimate() const { return SceneImageReference::isGif(imageName); }

}  // namespace tavemo
