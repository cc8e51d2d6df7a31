/*
 * Works out the app's folder paths from environment variables, and stores or fetches the chosen
 * set through the current environment. Computing a set does not touch the disk; the folders exist
 * only after the create step succeeds.
 */
#include "platform/foundation/AppFolders.h"

#include <cstdlib>

#include "platform/foundation/Environment.h"

#ifndef TAVEMO_RESOURCE_DIR
// Used when the build defines no folder; being relative, it depends on the working directory.
#define TAVEMO_RESOURCE_DIR "resources"
#endif

namespace platform {

namespace fs = std::filesystem;

fs::path AppFolders::defaultRoot() {
  // An empty variable counts as unset. This one is the root itself, while the next ones get a
  // subfolder for the app.
  if (const char* home = std::getenv("TAVEMO_HOME"); home && *home) return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "tavemo";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tavemo";
  return fs::temp_directory_path() / "tavemo";
}

fs::path AppFolders::defaultResources() {
  if (const char* res = std::getenv("TAVEMO_RESOURCES"); res && *res) return res;
  return TAVEMO_RESOURCE_DIR;
}

AppFolders AppFolders::at(const fs::path& root, const fs::path& resources) {
  AppFolders f;
  f.root = root;
  f.documents = root / "Documents";
  f.caches = root / "Library" / "Caches";
  f.preferences = root / "Library" / "Preferences";
  f.temp = root / "tmp";
  f.resources = resources.empty() ? defaultResources() : resources;
  return f;
}

AppFolders AppFolders::current() { return Environment::current().folders(); }

void AppFolders::setCurrent(const AppFolders& folders) { Environment::current().setFolders(folders); }

bool AppFolders::create() const {
  std::error_code ec;
  bool ok = true;
  // Resources are left out because they are read-only. One failure does not stop the remaining
  // folders from being created.
  for (const auto& dir : {documents, caches, preferences, temp}) {
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) ok = false;
  }
  return ok;
}

}  // namespace platform
