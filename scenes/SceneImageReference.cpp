/*
 * Sorts image references by their prefix and turns them into local paths, without reading any
 * picture. Cache and resource paths are assembled from names that must pass isSafeFileName, while
 * paths written out in full must lie inside the app's folders. A reference that fails its check
 * yields no path.
 */
#include "scenes/SceneImageReference.h"

#include "common/SafeFileName.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/FileSystem.h"

namespace tavemo {

namespace fs = std::filesystem;

namespace {

bool insideAppFolders(const fs::path& path) {
  const auto folders = platform::AppFolders::current();
  return isInsideFolder(path, folders.root) || isInsideFolder(path, folders.resources);
}

}  // namespace

// The prefixes are matched case-sensitively, and whatever matches none of them, including an empty
// reference, counts as a resource.
SceneImageReference::Kind SceneImageReference::kind(const std::string& reference) {
  if (reference.starts_with("http:") || reference.starts_with("https:")) return Kind::Remote;
  if (reference.starts_with("/")) return Kind::File;
  if (reference.starts_with("file:")) return Kind::FileURL;
  return Kind::Resource;
}

std::optional<fs::path> SceneImageReference::localCachePath(const std::string& sceneID,
                                                           const std::string& reference) {
  const auto slash = reference.find_last_of('/');
  // Only the last component is kept: "a/b/pic.png" becomes "pic.png". References of one scene that
  // end in the same name therefore share a cache file.
  const std::string name = slash == std::string::npos ? reference : reference.substr(slash + 1);
  if (!isSafeFileName(sceneID) || !isSafeFileName(name)) return std::nullopt;
  return platform::AppFolders::current().caches / "sceneImages" / sceneID / name;
}

bool SceneImageReference::hasUsableCache(const std::string& sceneID, const std::string& reference) {
  const auto path = localCachePath(sceneID, reference);
  if (!path) return false;
  std::error_code ec;
  const auto size = platform::FileSystem::current().fileSize(*path, ec);
  // A size that cannot be read counts as no cache; 999 bytes is too small and 1000 is enough.
  return size && *size >= kMinimumCacheBytes;
}

std::optional<fs::path> SceneImageReference::localFile(const std::string& reference) {
  fs::path path;
  switch (kind(reference)) {
    case Kind::File:
      path = reference;
      break;
    case Kind::FileURL: {
      std::string rest = reference.substr(5);
      if (rest.starts_with("//")) rest = rest.substr(2);
      // Nine characters are dropped, not ten, to keep the slash: "localhost/a.png" becomes
      // "/a.png". Another host name leaves no leading slash and is turned down below.
      if (rest.starts_with("localhost/")) rest = rest.substr(9);
      if (!rest.starts_with("/")) return std::nullopt;
      path = rest;
      break;
    }
    default:
      return std::nullopt;
  }
  // A null character would end the path early in C-style file calls, so the file opened could
  // differ from the one checked.
  if (path.string().find('\0') != std::string::npos || !insideAppFolders(path)) return std::nullopt;
  return path;
}

std::optional<fs::path> SceneImageReference::resourceFile(const std::string& reference) {
  const auto first = reference.find('.');
  if (first == std::string::npos) return std::nullopt;
  // Whatever stands between the first and last dot is dropped: "photo.big.png" becomes
  // "photo.png".
  const std::string file = reference.substr(0, first) + "." + reference.substr(reference.rfind('.') + 1);
  if (!isSafeFileName(file)) return std::nullopt;
  return platform::AppFolders::current().resources / "images" / file;
}

bool SceneImageReference::isGif(const std::string& reference) {
  const auto dot = reference.rfind('.');
  // The comparison is case-sensitive, so "a.GIF" does not count.
  return dot != std::string::npos && reference.compare(dot + 1, std::string::npos, "gif") == 0;
}

std::string SceneImageReference::fileURL(const fs::path& path) { return "file://" + path.string(); }

}  // namespace tavemo
