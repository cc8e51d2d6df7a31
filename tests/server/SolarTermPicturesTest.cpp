#include <set>
#include <string>

#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

struct PixelSize {
  unsigned width = 0, height = 0;
};

// The size in a PNG's header chunk; zero when the bytes do not start like a PNG.
PixelSize pngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, kPngSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0) return {};
  auto bigEndian = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {bigEndian(16), bigEndian(20)};
}

using SolarTermPicturesTest = ServerFixture;

TEST_F(SolarTermPicturesTest, EveryTermIsServedAtBothDensitiesEachWithItsOwnPicture) {
  struct Density {
    const char* suffix;
    unsigned side;
  } densities[] = {{"", 320}, {"@2x", 640}};
  for (const auto& density : densities) {
    std::set<std::string> seen;
    for (int id = 1; id <= 24; ++id) {
      std::string path = "/m/kx/solarterm/2026" + std::to_string(id) + density.suffix + ".jpg";
      auto res = client->Get(path.c_str());
      ASSERT_TRUE(res) << path;
      ASSERT_EQ(res->status, 200) << path;
      EXPECT_EQ(res->body.substr(0, 8), kPngSignature) << path;
      EXPECT_GT(res->body.size(), 1000u) << path;  // passes the app's size test
      PixelSize size = pngSize(res->body);
      EXPECT_EQ(size.width, density.side) << path;
      EXPECT_EQ(size.height, density.side) << path;
      EXPECT_TRUE(seen.insert(res->body).second) << path << " is the same picture as an earlier term's";
    }
  }
}

}  // namespace
}  // namespace tavemo::test
