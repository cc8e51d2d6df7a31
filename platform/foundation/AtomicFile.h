#pragma once
// Whole-file writes that never leave a half-written file under the final name, through the
// current environment's file system.

#include <filesystem>
#include <string_view>

#include "platform/foundation/FileSystem.h"

namespace platform {

// Writes `text` to a temp file of its own beside `file`, syncs it and renames it into place.
// False (and the old file untouched) when any step fails. OwnerOnly suits private files.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         FileAccess access = FileAccess::Default);

}  // namespace platform
