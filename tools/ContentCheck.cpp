// tavemo-content-check FILE: checks the analyzer's content file with the rules the app reads
// it by. Run by the build before the file is copied into the resources; a fault fails the build.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "constitution/TizhiContent.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavemo-content-check FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  if (!tavemo::TizhiContent::parse(text.str(), error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
