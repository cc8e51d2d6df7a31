// tavemo-picturegen --out DIR: draws every picture of the table into DIR at 1× and 2×,
// then writes DIR/index.txt ("name.png WIDTHxHEIGHT" in points, one line each).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/Picture.h"
#include "platform/render/Snapshot.h"

namespace fs = std::filesystem;
using namespace tavemo::pictures;

namespace {

std::string twinName(const std::string& name) {
  auto dot = name.rfind('.');
  return name.substr(0, dot) + "@2x" + name.substr(dot);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: tavemo-picturegen --out DIR\n");
    return 2;
  }
  std::error_code ec;
  fs::create_directories(out, ec);

  std::string index;
  for (const Picture& picture : pictureTable()) {
    auto paint = [&picture](Canvas& canvas) { picture.draw(canvas, picture.points); };
    for (double scale : {1.0, 2.0}) {
      const fs::path file = out / (scale == 1 ? std::string(picture.name) : twinName(picture.name));
      if (!platform::render::writePicture(paint, picture.points, scale, file, platform::geometry::Color::clear())) {
        std::fprintf(stderr, "tavemo-picturegen: cannot write %s\n", file.c_str());
        return 1;
      }
    }
    index += std::string(picture.name) + " " + std::to_string(static_cast<int>(picture.points.width)) + "x" +
             std::to_string(static_cast<int>(picture.points.height)) + "\n";
  }

  const fs::path indexFile = out / "index.txt";
  const fs::path temp = out / "index.txt.tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << index;
    if (!file.flush()) {
      std::fprintf(stderr, "tavemo-picturegen: cannot write %s\n", temp.c_str());
      return 1;
    }
  }
  fs::rename(temp, indexFile, ec);
  if (ec) {
    std::fprintf(stderr, "tavemo-picturegen: cannot write %s\n", indexFile.c_str());
    return 1;
  }
  return 0;
}
