#pragma once
// The app's folders, rooted per app instance: documents, caches, preferences, temp,
// and the read-only resources built with the app. Tests root them in temp folders.

#include <filesystem>
#include <string>

namespace platform {

struct AppFolders {
  std::filesystem::path root;
  std::filesystem::path documents;
  std::filesystem::path caches;
  std::filesystem::path preferences;
  std::filesystem::path temp;
  std::filesystem::path resources;

  // Folders under `root`; resources from `resources` (empty: the default resource folder).
  static AppFolders at(const std::filesystem::path& root, const std::filesystem::path& resources = {});

  // The current environment's folders. Default root: $TAVEMO_HOME, else
  // ~/.local/share/tavemo; default resources: $TAVEMO_RESOURCES, else the build's resource folder.
  static AppFolders current();
  static void setCurrent(const AppFolders& folders);
  static std::filesystem::path defaultRoot();
  static std::filesystem::path defaultResources();

  // Creates the writable folders when missing; false when that fails.
  bool create() const;
};

}  // namespace platform
