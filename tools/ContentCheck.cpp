// tavemo-content-check FILE: checks the analyzer's content file with the rules the app reads
// it by. tavemo-content-check --server CONTENT DISEASES_SQL: checks the server's food content
// and its rule table (FoodContentCheck); --board CONTENT the daily board against the table
// (BoardContentCheck). Run by the build; a fault fails the build.

#include <cstdio>
#include <cstring>
#include <system_error>

#include "constitution/TizhiContent.h"
#include "platform/foundation/FileSystem.h"
#include "tools/BoardContentCheck.h"
#include "tools/FoodContentCheck.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--board") == 0) {
    auto faults = tavemo::tools::checkBoardContent(argv[2]);
    for (const auto& line : faults) std::fprintf(stderr, "%s: %s\n", argv[2], line.c_str());
    return faults.empty() ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--server") == 0) {
    auto faults = tavemo::tools::checkFoodContent(argv[2], argv[3]);
    for (const auto& line : faults) std::fprintf(stderr, "%s: %s\n", argv[2], line.c_str());
    return faults.empty() ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavemo-content-check FILE | --server CONTENT DISEASES_SQL | --board CONTENT\n");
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
