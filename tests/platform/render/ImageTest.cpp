/*
 * Tests how pictures are found, cached, scaled and drawn. The ImageTest cases write PNG files into
 * a temporary resource folder and load them by name or path, checking scale, point size and reuse
 * of the loaded picture. The StretchTest cases run at scales 1 and 2, draw onto a PixelSurface and
 * probe colours close to the expected edges. The last test walks the picture index of the default
 * resources and loads each entry at both scales. The screen scale is set on the Image class
 * itself, so it has to be set before a lookup by name that depends on it.
 */
#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "platform/foundation/AppFolders.h"
#include "platform/render/Canvas.h"
#include "tests/platform/render/PixelSurface.h"
#include "tests/support/TestSupport.h"

namespace platform::render {
namespace {

namespace fs = std::filesystem;
using test::PixelSurface;
using geometry::Color;

// Writes a PNG of `w` × `h` pixels whose pixel colour is color(x, y).
template <typename F>
void writePicture(const fs::path& file, int w, int h, F color) {
  // The surface starts fully transparent, so a colour with alpha below 1 keeps that alpha in the
  // file.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color c = color(x, y);
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
      // Rectangles on whole pixel edges are filled without antialiasing, so each pixel gets
      // exactly its own colour and does not bleed into its neighbours.
      cairo_rectangle(cr, x, y, 1, 1);
      cairo_fill(cr);
    }
  cairo_destroy(cr);
  // Creates the folders above the file first, because cairo does not create them and its write
  // would fail.
  fs::create_directories(file.parent_path());
  cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
}

void writeSolid(const fs::path& file, int w, int h, Color c) {
  writePicture(file, w, h, [c](int, int) { return c; });
}

// Resources in a fresh temp folder for the test's lifetime.
class ImageTest : public testing::Test {
 protected:
  // The environment is a member, so it exists before SetUp runs. images_ is the folder in which
  // the tests place the pictures that they load with Image::named.
  void SetUp() override {
    root_ = env.root();
    images_ = env.folders().resources / "images";
    fs::create_directories(images_);
  }
  tavemo::test::TestEnvironment env{{.ownResources = true}};
  fs::path root_, images_;
};

TEST_F(ImageTest, NamedPrefersTheDoubleTwinOnADoubleScreen) {
  // The twin has twice the pixels, so both files describe 10 × 8 points: 10 × 8 at scale 1 and 20
  // × 16 at scale 2. Different colours keep the two files distinct.
  writeSolid(images_ / "dot.png", 10, 8, Color::rgb(255, 0, 0));
  writeSolid(images_ / "dot@2x.png", 20, 16, Color::rgb(0, 0, 255));
  writeSolid(images_ / "plain.png", 6, 6, Color::black());

  Image::setScreenScale(1);
  auto single = Image::named("dot.png");
  ASSERT_TRUE(single);
  EXPECT_EQ(single->scale(), 1);
  EXPECT_EQ(single->size(), (geometry::Size{10, 8}));
  EXPECT_EQ(single->name(), "dot.png");
  EXPECT_EQ(Image::named("dot"), single);  // same cached picture
  auto asked = Image::named("dot@2x");      // the twin by its own name is still double
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->scale(), 2);
  EXPECT_EQ(asked->size(), (geometry::Size{10, 8}));

  // Switching the scale must also change what an already loaded name gives: "dot" was answered
  // with the single picture above and must now give the twin, still under the name without @2x.
  Image::setScreenScale(2);
  auto twice = Image::named("dot");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->scale(), 2);
  EXPECT_EQ(twice->size(), (geometry::Size{10, 8}));
  EXPECT_EQ(twice->name(), "dot.png");
  auto fallback = Image::named("plain.png");  // no twin: the single picture
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->scale(), 1);
}

TEST_F(ImageTest, MissingCorruptAndNonPlainNamesGiveNothing) {
  // A valid picture outside the images folder. The name "../outside.png" must give nothing
  // although these bytes would decode.
  writeSolid(root_ / "resources" / "outside.png", 4, 4, Color::black());
  writeSolid(images_ / "good.png", 4, 4, Color::black());
  std::ofstream(images_ / "garbage.png") << "this is not a picture";
  {
    // Half of a valid PNG keeps the correct signature, so this file can only be refused while its
    // content is decoded. The stream is binary so that no byte is changed on the way.
    std::ifstream in(images_ / "good.png", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::ofstream(images_ / "truncated.png", std::ios::binary) << bytes.str().substr(0, bytes.str().size() / 2);
  }
  // A folder with a picture's name: the path exists but cannot be read as a file.
  fs::create_directories(images_ / "folder.png");
  for (const char* name : {"missing.png", "garbage.png", "truncated.png", "folder.png", "../outside.png",
                           "sub/good.png", "", ".", ".."})
    EXPECT_FALSE(Image::named(name)) << name;
  EXPECT_FALSE(Image::fromFile(images_ / "garbage.png"));
  EXPECT_FALSE(Image::fromSurface(nullptr, 1));
  // A plain valid name still loads, which shows that the refusals above do not come from looking
  // in the wrong folder.
  EXPECT_TRUE(Image::named("good.png"));
}

TEST_F(ImageTest, FromFileReloadsAChangedFileAndReadsTheScaleFromItsName) {
  fs::path file = root_ / "pic@2x.png";
  writeSolid(file, 20, 20, Color::black());
  auto first = Image::fromFile(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->scale(), 2);
  EXPECT_EQ(first->size(), (geometry::Size{10, 10}));
  // An unchanged file gives the very same picture object, not an equal copy.
  EXPECT_EQ(Image::fromFile(file), first);

  // Same path, different content. The cached picture must be dropped, and 40 × 30 pixels at scale
  // 2 give 20 × 15 points.
  writeSolid(file, 40, 30, Color::black());
  auto second = Image::fromFile(file);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->size(), (geometry::Size{20, 15}));
}

// 11 × 11 points in nine regions, caps of 5: region (column, row) has colour 100·column, 100·row, 200.
Color regionColor(int x, int y, int scale) {
  // Takes pixels and cuts at 5 and 6 points. At scale 2, pixels 0 to 9 are region 0, 10 and 11 are
  // region 1, and 12 to 21 are region 2.
  auto region = [scale](int v) { return v < 5 * scale ? 0 : (v < 6 * scale ? 1 : 2); };
  return Color::rgb(100 * region(x), 100 * region(y), 200);
}

// The parameter is the scale, both of the source picture's pixels and of the surface drawn on,
// except in the shrinking test, whose source stays at scale 1.
class StretchTest : public testing::TestWithParam<double> {};

TEST_P(StretchTest, NinePartsKeepTheirCapsUnscaled) {
  const double scale = GetParam();
  const int s = static_cast<int>(scale);
  // The random part keeps test processes running at the same time from overwriting each other's
  // file.
  const fs::path file = fs::temp_directory_path() / ("tavemo-nine-" + std::to_string(std::random_device()()) + ".png");
  writePicture(file, 11 * s, 11 * s, [s](int x, int y) { return regionColor(x, y, s); });
  cairo_surface_t* raw = cairo_image_surface_create_from_png(file.c_str());
  auto image = Image::fromSurface(raw, scale);
  // Gives up only this test's reference. The picture is drawn later, so it has to hold the pixels
  // by itself.
  cairo_surface_destroy(raw);
  // Removed before the assertion, so a failure leaves no file behind.
  fs::remove(file);
  ASSERT_TRUE(image);
  auto nine = image->stretchableImageWithLeftCapWidth(5, 5);
  EXPECT_EQ(nine->size(), image->size());

  PixelSurface out(100, 80, scale);
  // The 5-point caps keep their size, so the single middle point stretches to 70 × 50. The borders
  // fall at x 15 and 85 and at y 15 and 65, and the probes at 14.6 and 15.4 or 84.6 and 85.4 sit
  // just either side of them.
  out.canvas().drawImage(*nine, {10, 10, 80, 60});  // 10…90 × 10…70
  struct Probe {
    double x, y;
    int column, row;
  } probes[] = {
      {10.5, 10.5, 0, 0}, {14.6, 14.6, 0, 0}, {15.4, 15.4, 1, 1}, {50, 40, 1, 1}, {84.6, 64.6, 1, 1},
      {85.4, 65.4, 2, 2}, {89.5, 69.5, 2, 2}, {12, 40, 0, 1},     {88, 40, 2, 1},  {50, 68, 1, 2},
  };
  for (const auto& p : probes) {
    EXPECT_TRUE(out.at(p.x, p.y).near(100 * p.column, 100 * p.row, 200, 12)) << p.x << "," << p.y;
  }
  EXPECT_TRUE(out.at(9.5, 40).near(255, 255, 255));
  EXPECT_TRUE(out.at(90.5, 40).near(255, 255, 255));

  // Narrower than both caps: the caps share the width and nothing is stretched.
  PixelSurface narrow(20, 20, scale);
  // Two caps of 5 do not fit into 6, so the left and right columns meet inside and no middle
  // column is expected. The height of 20 still has room for the caps, so y = 10 lies in the middle
  // row, hence the green value of 100.
  narrow.canvas().drawImage(*nine, {0, 0, 6, 20});
  EXPECT_TRUE(narrow.at(0.5, 10).near(0, 100, 200, 12));
  EXPECT_TRUE(narrow.at(5.5, 10).near(200, 100, 200, 12));

  // No caps: the whole picture scales.
  PixelSurface plain(50, 50, scale);
  // 44 points for 11 is a factor of 4, so the first region reaches to 20 and the middle one from
  // 20 to 24. At 16 the colour is still region 0, whereas with fixed caps of 5 it would already be
  // the middle.
  plain.canvas().drawImage(*image, {0, 0, 44, 44});
  EXPECT_TRUE(plain.at(16, 16).near(0, 0, 200, 12));
  EXPECT_TRUE(plain.at(22, 22).near(100, 100, 200, 12));
  EXPECT_TRUE(plain.at(43.5, 43.5).near(200, 200, 200, 12));
}

TEST_P(StretchTest, PatternTilesFromTheRectangleOrigin) {
  const double scale = GetParam();
  const int s = static_cast<int>(scale);
  // The tile is 2 × 1 points, one red and one blue, whatever the scale.
  cairo_surface_t* raw = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * s, 1 * s);
  cairo_t* cr = cairo_create(raw);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, s, s);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, s, 0, s, s);
  cairo_fill(cr);
  cairo_destroy(cr);
  auto tile = Image::fromSurface(raw, scale);
  cairo_surface_destroy(raw);
  ASSERT_TRUE(tile);

  PixelSurface out(20, 10, scale);
  out.canvas().setAlpha(1);
  // Tiling starts at x = 3, so red covers 3 to 4, blue 4 to 5, and so on. The probe at 11.5 is 8.5
  // points in, half a point into a new tile, and therefore red. Tiling from the canvas origin
  // would swap the colours.
  out.canvas().drawPatternImage(*tile, {3, 2, 10, 5});
  EXPECT_TRUE(out.at(3.5, 4).near(255, 0, 0, 12));
  EXPECT_TRUE(out.at(4.5, 4).near(0, 0, 255, 12));
  EXPECT_TRUE(out.at(11.5, 4).near(255, 0, 0, 12));
  EXPECT_TRUE(out.at(12.5, 6.5).near(0, 0, 255, 12));
  // The rectangle ends at x = 13 and begins at y = 2, and the pattern must not spill past either
  // edge.
  EXPECT_TRUE(out.at(13.5, 4).near(255, 255, 255));
  EXPECT_TRUE(out.at(5, 1.5).near(255, 255, 255));
}

TEST_P(StretchTest, APictureShownMuchSmallerKeepsItsLayout) {
  const double scale = GetParam();
  cairo_surface_t* raw = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
  cairo_t* cr = cairo_create(raw);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 100, 100);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 100, 0, 100, 100);
  cairo_fill(cr);
  cairo_destroy(cr);
  auto image = Image::fromSurface(raw, 1);
  cairo_surface_destroy(raw);
  ASSERT_TRUE(image);
  // 200 × 100 points shrink to a tenth, so the colour border at 100 lands at 5 + 10 = 15, between
  // the probes at 14 and 16. Each pass draws the same picture on a fresh surface and must give the
  // same result.
  for (int pass = 0; pass < 2; ++pass) {  // the second draw uses the kept rendition
    PixelSurface out(40, 20, scale);
    out.canvas().drawImage(*image, {5, 5, 20, 10});
    EXPECT_TRUE(out.at(6, 10).near(255, 0, 0, 12));
    EXPECT_TRUE(out.at(14, 10).near(255, 0, 0, 12));
    EXPECT_TRUE(out.at(16, 10).near(0, 0, 255, 12));
    EXPECT_TRUE(out.at(24.5, 14.5).near(0, 0, 255, 12));
    EXPECT_TRUE(out.at(25.5, 10).near(255, 255, 255));
    EXPECT_TRUE(out.at(10, 4.5).near(255, 255, 255));
  }
}

// Looks at the fourth byte of each pixel, which is alpha in ARGB32 on a little-endian machine, and
// stops at the first one that is not zero. A picture that loads but is entirely transparent gives
// false.
bool hasVisiblePixels(const Image& image) {
  cairo_surface_t* s = image.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
      if (data[y * cairo_image_surface_get_stride(s) + x * 4 + 3] != 0) return true;
  return false;
}

// The generator's output in the build's resources: every listed picture and its twin.
TEST(GeneratedPicturesTest, EveryListedPictureLoadsAtBothScalesInItsSize) {
  tavemo::test::TestEnvironment env;
  std::ifstream index(AppFolders::defaultResources() / "images" / "index.txt");
  ASSERT_TRUE(index) << "no picture index in " << AppFolders::defaultResources();
  std::set<std::string> names;
  std::string name, size;
  // The index holds pairs of a name and a size, separated by white space. Reading stops at the end
  // or at an incomplete pair.
  while (index >> name >> size) {
    names.insert(name);
    // The size is split at the x: "320x480" gives 320 and 480, in points.
    double w = std::stod(size.substr(0, size.find('x'))), h = std::stod(size.substr(size.find('x') + 1));
    for (double scale : {1.0, 2.0}) {
      Image::setScreenScale(scale);
      auto image = Image::named(name);
      ASSERT_TRUE(image) << name << " at " << scale;
      // A missing twin would fall back to the single picture with scale 1, so this comparison at
      // scale 2 is what proves that the twin exists.
      EXPECT_EQ(image->scale(), scale) << name;
      EXPECT_EQ(image->size(), (geometry::Size{w, h})) << name << " at " << scale;
      EXPECT_TRUE(hasVisiblePixels(*image)) << name;
    }
  }
  // The loop above passes on an empty index, so these names are required explicitly.
  for (const char* needed : {"Default.png", "header.png", "sence_header.png", "more.png", "more_active.png",
                             "relation.png", "relation_active.png", "back.png", "back_active.png", "navButtonBg.png",
                             "navButtonBgActive.png", "lightGrayBg.png", "button_type_1.png"})
    EXPECT_TRUE(names.count(needed)) << needed;
}

// Test names may hold only letters, digits and underscores, so the scales are spelled x1 and x2
// rather than 1.0 and 2.0.
INSTANTIATE_TEST_SUITE_P(Scales, StretchTest, testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

}  // namespace
}  // namespace platform::render
