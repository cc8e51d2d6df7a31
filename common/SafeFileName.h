#pragma once
// Names that come from the network and become a file or folder name of ours.

#include <filesystem>
#include <string_view>

namespace tavemo {

// A single plain path component: not empty, not "." or "..", no "/" or "\\", no NUL.
bool isSafeFileName(std::string_view name);

// Whether `path` lies inside `folder` once both are made absolute and ".." is resolved
// (symbolic links included, for the parts that exist).
bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tavemo
