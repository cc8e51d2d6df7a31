// The generated pictures as the app reads them: every one decodes at both densities with the
// size the index gives, and is in the format its name says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/render/Image.h"
#include "platform/render/ImageDecoder.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;
using platform::render::ImageDecoder;
using platform::render::ImageFormat;

TEST(PictureGeneratorTest, EveryPictureDecodesInTheFormatOfItsName) {
  const fs::path folder = platform::AppFolders::defaultResources() / "images";
  std::ifstream index(folder / "index.txt");
  ASSERT_TRUE(index) << folder;
  int pictures = 0, jpegs = 0;
  std::string name, size;
  while (index >> name >> size) {
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%lfx%lf", &width, &height), 2) << size;
    const fs::path path(name);
    const bool jpeg = path.extension() == ".jpg";
    for (const std::string& file : {name, path.stem().string() + "@2x" + path.extension().string()}) {
      std::string bytes;
      ASSERT_TRUE(ImageDecoder::readFile(folder / file, &bytes)) << file;
      EXPECT_EQ(ImageDecoder::formatOf(bytes), jpeg ? ImageFormat::JPEG : ImageFormat::PNG) << file;
      auto image = platform::render::Image::fromFile(folder / file);
      ASSERT_TRUE(image) << file;
      EXPECT_EQ(image->size(), (platform::geometry::Size{width, height})) << file;
    }
    ++pictures;
    jpegs += jpeg;
  }
  EXPECT_GT(pictures, 20);
  EXPECT_GT(jpegs, 0);
}

}  // namespace
}  // namespace tavemo
