/*
 * Tests writing a painted scene to a PNG file. Each test paints a simple shape through writePNG
 * into its own temporary folder, then loads the file again with cairo and compares exact pixel
 * values. Besides the pixels, the tests count what is left in the folder, because a finished or
 * failed write must not leave a temporary file behind.
 */
#include "platform/render/Snapshot.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <random>

namespace platform::render {
namespace {

namespace fs = std::filesystem;

class SnapshotTest : public testing::Test {
 protected:
  void SetUp() override {
    // The random suffix gives each test its own folder, so the file counts below see only what
    // that test wrote.
    dir_ = fs::temp_directory_path() / ("tavemo-snapshot-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Pixel (x, y) of a PNG file as 0xAARRGGBB, and the picture's size.
  static std::uint32_t pixelOf(const fs::path& file, int x, int y, int* width = nullptr, int* height = nullptr) {
    // Loads the file anew on each call and copies the value out before the surface is destroyed.
    // The colour keeps cairo's premultiplied form.
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    if (width) *width = cairo_image_surface_get_width(s);
    if (height) *height = cairo_image_surface_get_height(s);
    auto v = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                       y * cairo_image_surface_get_stride(s) + x * 4);
    cairo_surface_destroy(s);
    return v;
  }

  fs::path dir_;
};

TEST_F(SnapshotTest, WritesTheScreenAtOneAndTwoPixelsPerPoint) {
  // A red square in the bottom right corner, x 300 to 320 and y 460 to 480. Its last pixel proves
  // both position and scale: (319, 479) at scale 1 and (639, 959) at scale 2.
  auto paint = [](Canvas& c) { c.fillRect({300, 460, 20, 20}, geometry::Color::rgb(255, 0, 0)); };
  struct {
    double scale;
    int width, height;
  } cases[] = {{1, 320, 480}, {2, 640, 960}};
  for (const auto& c : cases) {
    // Nothing here creates the "out" folder, so writePNG has to.
    fs::path file = dir_ / "out" / ("screen" + std::to_string(c.width) + ".png");
    ASSERT_TRUE(writePNG(paint, {320, 480}, c.scale, file));
    int w = 0, h = 0;
    EXPECT_EQ(pixelOf(file, 0, 0, &w, &h), 0xffffffffu);  // white background
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(pixelOf(file, c.width - 1, c.height - 1), 0xffff0000u);
    // The point just left of the square, at pixel 598 for scale 2, is still white, so the square
    // has not grown.
    EXPECT_EQ(pixelOf(file, static_cast<int>(299 * c.scale), c.height - 1), 0xffffffffu);
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
    EXPECT_EQ(entry.path().extension(), ".png") << "left behind: " << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(SnapshotTest, AClearBackgroundStaysTransparent) {
  fs::path file = dir_ / "icon.png";
  ASSERT_TRUE(writePNG([](Canvas& c) { c.fillRect({0, 0, 5, 5}, geometry::Color::black()); }, {10, 10}, 2, file,
                       geometry::Color::clear()));
  // The picture is 20 × 20 pixels and the black square covers only pixels 0 to 9, so the far
  // corner shows the background with alpha 0.
  EXPECT_EQ(pixelOf(file, 19, 19) >> 24, 0u);
  EXPECT_EQ(pixelOf(file, 0, 0), 0xff000000u);
}

TEST_F(SnapshotTest, AnUnwritablePlaceAnswersFalseAndLeavesNothing) {
  std::ofstream(dir_ / "plainfile") << "x";
  // The parent of the target is a regular file, so no folder can be made there.
  EXPECT_FALSE(writePNG([](Canvas&) {}, {320, 480}, 1, dir_ / "plainfile" / "screen.png"));
  // A width of zero is refused before any file appears, as the entry count below confirms.
  EXPECT_FALSE(writePNG([](Canvas&) {}, {0, 480}, 1, dir_ / "empty.png"));
  // A folder in the way: the rename fails and the temporary file goes.
  fs::create_directories(dir_ / "taken.png");
  EXPECT_FALSE(writePNG([](Canvas&) {}, {10, 10}, 1, dir_ / "taken.png"));
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // plainfile and the folder taken.png
}

}  // namespace
}  // namespace platform::render
