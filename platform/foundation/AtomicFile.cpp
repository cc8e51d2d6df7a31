/*
 * Supplies the current file system and drops the error code, leaving callers only success or
 * failure.
 */
#include "platform/foundation/AtomicFile.h"

namespace platform {

bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, FileAccess access) {
  std::error_code ec;
  return writeFileAtomically(FileSystem::current(), file, text, access, ec);
}

}  // namespace platform
