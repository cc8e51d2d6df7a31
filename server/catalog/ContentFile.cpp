/*
 * Reads content files whole through the platform's current file system, optionally as JSON, with
 * an empty result for failure.
 */
#include "server/catalog/ContentFile.h"

#include "platform/foundation/FileSystem.h"

namespace tavemo::server {

std::optional<std::string> readContentFile(const std::filesystem::path& file) {
  // Not passed on, so callers learn that a read failed but not why.
  std::error_code ec;
  return platform::FileSystem::current().read(file, kContentFileLimit, ec);
}

std::optional<Json> readContentJson(const std::filesystem::path& file, std::string& error) {
  auto text = readContentFile(file);
  if (!text) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  auto json = parseJson(*text);
  if (!json) error = file.string() + ": not JSON";
  return json;
}

}  // namespace tavemo::server
