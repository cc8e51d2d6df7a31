#pragma once
// Where the picture an image reference of a scene document names comes from: a remote
// picture ("http:", "https:") read only from its cache copy, a file path ("/"), a file URL ("file:"),
// or a picture among the app's resources. Files are honoured only inside the app's folders;
// a scene id or file name that is not a plain name gives no cache file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavemo {

struct SceneImageReference {
  enum class Kind { Remote, File, FileURL, Resource };

  static Kind kind(const std::string& reference);
  // caches/sceneImages/<sceneID>/<last path component>; none for unsafe names.
  static std::optional<std::filesystem::path> localCachePath(const std::string& sceneID,
                                                             const std::string& reference);
  // The cache file exists and holds at least 1000 bytes.
  static bool hasUsableCache(const std::string& sceneID, const std::string& reference);
  // The file a "/" or "file:" reference names, when it lies inside the app's folders.
  static std::optional<std::filesystem::path> localFile(const std::string& reference);
  // The resource file: name before the first ".", type after the last "."; none without a dot.
  static std::optional<std::filesystem::path> resourceFile(const std::string& reference);
  // The text after the last "." is exactly "gif".
  static bool isGif(const std::string& reference);
  // file:// URL text of a local path.
  static std::string fileURL(const std::filesystem::path& path);

  static constexpr std::uintmax_t kMinimumCacheBytes = 1000;
};

}  // namespace tavemo
