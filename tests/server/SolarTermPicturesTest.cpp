/*
 * Fetches the 24 solar term pictures from a running server at both densities, and checks that each
 * is a JPEG of the right size that differs from the others of its density.
 */
#include <set>
#include <string>

#include "platform/render/Image.h"
#include "platform/render/ImageDecoder.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

using SolarTermPicturesTest = ServerFixture;

TEST_F(SolarTermPicturesTest, EveryTermIsServedAtBothDensitiesEachWithItsOwnPicture) {
  struct Density {
    const char* suffix;
    unsigned side;
  } densities[] = {{"", 320}, {"@2x", 640}};
  for (const auto& density : densities) {
    // Made anew for each density, so bytes are compared only among pictures of one size. insert()
    // reports false for a body already seen.
    std::set<std::string> seen;
    for (int id = 1; id <= 24; ++id) {
      std::string path = "/m/kx/solarterm/2026" + std::to_string(id) + density.suffix + ".jpg";
      auto res = client->Get(path.c_str());
      ASSERT_TRUE(res) << path;
      ASSERT_EQ(res->status, 200) << path;
      EXPECT_EQ(platform::render::ImageDecoder::formatOf(res->body), platform::render::ImageFormat::JPEG) << path;
      EXPECT_GT(res->body.size(), 1000u) << path;  // passes the app's size test
      auto picture = platform::render::Image::fromData(res->body);
      ASSERT_TRUE(picture) << path;
      EXPECT_EQ(picture->size(), (platform::geometry::Size{double(density.side), double(density.side)})) << path;
      EXPECT_TRUE(seen.insert(res->body).second) << path << " is the same picture as an earlier term's";
    }
  }
}

}  // namespace
}  // namespace tavemo::test
