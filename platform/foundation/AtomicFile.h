#pragma once
// Whole-file writes that never leave a half-written file under the final name.

#include <filesystem>
#include <string_view>

namespace platform {

enum class FileAccess { Default, OwnerOnly };

// Writes `text` to a temp file beside `file`, flushes it to disk and renames it into place.
// False (and the old file untouched) when any step fails. OwnerOnly suits files with secrets.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         FileAccess access = FileAccess::Default);

}  // namespace platform
