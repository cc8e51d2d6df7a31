/*
 * Checks names by their characters alone, and paths by comparing their resolved components one by
 * one.
 */
#include "common/SafeFileName.h"

namespace tavemo {

bool isSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the NUL in the set; built from the literal alone, the view would
  // end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool isInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (path.empty() || folder.empty()) return false;
  std::error_code ec;
  const auto inner = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  if (ec) return false;
  const auto outer = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
  if (ec) return false;
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // trailing separator
    // Whole components are compared, so /a/bc is not inside /a/b.
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace tavemo
