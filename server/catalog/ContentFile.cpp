#include "server/catalog/ContentFile.h"

#include "platform/foundation/FileSystem.h"

namespace tavemo::server {

std::optional<std::string> readContentFile(const std::filesystem::path& file) {
  std::error_code ec;
  return platform::FileSystem::current().read(file, kContentFileLimit, ec);
}

}  // namespace tavemo::server
