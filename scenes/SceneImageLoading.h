#pragma once
// Loading the picture of a scene image reference (shared by pictures and catalogue entries).

#include <memory>
#include <string>

namespace platform::render {
class Image;
}

namespace tavemo {

// The picture of `reference`; remote pictures come only from the cache file of `sceneID`,
// and not at all unless `loadsRemote`.
std::shared_ptr<platform::render::Image> loadSceneImage(const std::string& sceneID, const std::string& reference,
                                                        bool loadsRemote);

}  // namespace tavemo
