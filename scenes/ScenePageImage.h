#pragma once
// A picture row (10001) or a symbol (10000: separator line or end mark), also the header
// pictures of a page. The loaded picture is kept after the first success only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "scenes/ScenePageContentProtocol.h"

namespace platform::render {
class Image;
}

namespace tavemo {

class ScenePageImage : public ScenePageContentProtocol {
 public:
  int getContentType() const override { return contentType; }
  // imageWidth × imageHeight; when either is 0 the picture's own size (0 × 0 without one).
  platform::geometry::Size getSize() const override;
  std::string description() const override;

  std::shared_ptr<platform::render::Image> getImage() const;
  // The cache file when its copy is usable, else the reference (remote); the reference
  // (files); the resource file (resources, none without a dot).
  std::optional<std::string> getImageURL() const;
  std::optional<std::filesystem::path> getLocalCachePath() const;
  bool hasLocalCache() const;
  bool isGifAnimate() const;

  std::string sceneID;
  std::string imageName;
  int contentType = 0;
  double imageWidth = 0;
  double imageHeight = 0;

 private:
  mutable std::shared_ptr<platform::render::Image> image_;
};

}  // namespace tavemo
