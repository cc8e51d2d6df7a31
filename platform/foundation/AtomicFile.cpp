#include "platform/foundation/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

namespace fs = std::filesystem;

bool writeFileAtomically(const fs::path& file, std::string_view text, FileAccess access) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path temp = file.string() + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  if (access == FileAccess::OwnerOnly) ::fchmod(fileno(f), S_IRUSR | S_IWUSR);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) fs::rename(temp, file, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
