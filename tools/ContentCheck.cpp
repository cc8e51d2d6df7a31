// tavemo-content-check FILE: checks the analyzer's content file with the rules the app reads
// it by. Run by the build before the file is copied into the resources; a fault fails the build.

#include <cstdio>
#include <system_error>

#include "constitution/TizhiContent.h"
#include "platform/foundation/FileSystem.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavemo-content-check FILE\n");
    return 2;
  }
  // A tool of its own process: no environment, the real files.
  std::error_code ec;
  auto text = platform::FileSystem::real()->read(argv[1], platform::kResourceFileLimit, ec);
  if (!text) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::string error;
  if (!tavemo::TizhiContent::parse(*text, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
