#pragma once
// The content folder's files are read whole, through the platform's file system.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "common/Json.h"

namespace tavemo::server {

// Far above the largest content file (the food list, about a megabyte) and any picture.
inline constexpr std::size_t kContentFileLimit = 32 << 20;

// The file's bytes; nothing when it cannot be read or holds more than kContentFileLimit.
std::optional<std::string> readContentFile(const std::filesystem::path& file);
// The file as JSON; nothing, with `error` naming the file, when it cannot be read or parsed.
std::optional<Json> readContentJson(const std::filesystem::path& file, std::string& error);

}  // namespace tavemo::server
