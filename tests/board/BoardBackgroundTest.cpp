// The solar-term background behind the strip: which file is shown, and the size tests of a
// stored picture (more than 999 bytes) and a downloaded one (more than 1000 bytes).

#include <cairo.h>

#include <filesystem>

#include "board/Date.h"
#include "platform/render/Image.h"
#include "platform/render/JpegCodec.h"
#include "tests/board/BoardFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

// A real JPEG padded with trailing bytes to exactly `size`.
std::string jpegOfSize(std::size_t size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  std::string bytes;
  EXPECT_TRUE(platform::render::JpegCodec::encode(surface, 80, &bytes));
  cairo_surface_destroy(surface);
  EXPECT_LT(bytes.size(), size);
  bytes.resize(size, '\0');
  return bytes;
}

class BoardBackgroundTest : public BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    // The pictures here are the test's own: the image host is unreachable.
    Settings s = Settings::current();
    s.imageHost = "http://127.0.0.1:1";
    Settings::setCurrent(s);
    addUser("北京", "北京");
    auto lunar = Date::getLunarDateByCalendarDate(platform::Clock::currentTime());
    ASSERT_TRUE(lunar);
    base = "2026" + (*lunar)["jieqiID"];
  }
  fs::path folder() const { return folders().documents / "solarterm"; }
  void writePictures(std::size_t plainSize, bool withDouble = true) {
    writeFile(folder() / (base + ".jpg"), jpegOfSize(plainSize));
    if (withDouble) writeFile(folder() / (base + "@2x.jpg"), jpegOfSize(3000));
  }
  std::string base;
};

TEST_F(BoardBackgroundTest, AStoredPictureCountsFromOneThousandBytes) {
  // Nothing remembered: the built-in picture.
  showBoard();
  EXPECT_EQ(board_->backgroundFile(), "bg3.jpg");
  EXPECT_TRUE(board_->yijiBoardImage->image());

  platform::UserDefaults::standard()->setString("20251.jpg", "previousbackground");
  writeFile(folder() / (base + ".jpg"), jpegOfSize(999));
  board_->setupYiJiBoardBackgroundImg();
  EXPECT_EQ(board_->backgroundFile(), "20251.jpg");

  writeFile(folder() / (base + ".jpg"), jpegOfSize(1000));
  board_->setupYiJiBoardBackgroundImg();
  EXPECT_EQ(board_->backgroundFile(), base + ".jpg");
  EXPECT_TRUE(board_->yijiBoardImage->image());
}

TEST_F(BoardBackgroundTest, ADownloadedPictureMustExceedOneThousandBytesAndHaveItsPartner) {
  showBoard();
  auto defaults = platform::UserDefaults::standard();
  std::string jieqi = base.substr(4);
  for (auto [size, partner] : {std::pair{1000, true}, std::pair{5000, false}}) {
    fs::remove_all(folder());
    writePictures(size, partner);
    board_->didDownloadPicForJieqiID(jieqi);
    EXPECT_EQ(board_->backgroundFile(), "bg3.jpg") << size;
    EXPECT_FALSE(defaults->stringForKey("previousbackground")) << size;
  }
  writePictures(1001);
  board_->didDownloadPicForJieqiID(jieqi);
  EXPECT_EQ(board_->backgroundFile(), base + ".jpg");
  EXPECT_EQ(defaults->stringForKey("previousbackground").value_or(""), base + ".jpg");
  // It fades in over three seconds from a larger frame to its place.
  EXPECT_EQ(board_->yijiBoardImage->frame(), (platform::ui::Rect{0, -50, 320, 320}));
  EXPECT_EQ(board_->yijiBoardImage->alpha(), 1);
}

}  // namespace
}  // namespace tavemo::test

namespace tavemo::test {
namespace {

TEST_F(BoardBackgroundTest, ADoubleDensityScreenShowsTheTwinOfTheChosenFile) {
  platform::render::Image::setScreenScale(2);
  showBoard();
  writePictures(5000);
  board_->didDownloadPicForJieqiID(base.substr(4));
  // The plain name is what is remembered; the twin is what is drawn.
  EXPECT_EQ(platform::UserDefaults::standard()->stringForKey("previousbackground").value_or(""), base + ".jpg");
  ASSERT_TRUE(board_->yijiBoardImage->image());
  EXPECT_EQ(board_->yijiBoardImage->image()->name(), base + "@2x.jpg");
  EXPECT_EQ(board_->yijiBoardImage->image()->scale(), 2);

  // A stored picture at start-up: the twin again, and the plain file once the twin is gone.
  board_->setupYiJiBoardBackgroundImg();
  EXPECT_EQ(board_->yijiBoardImage->image()->name(), base + "@2x.jpg");
  fs::remove(folder() / (base + "@2x.jpg"));
  board_->setupYiJiBoardBackgroundImg();
  ASSERT_TRUE(board_->yijiBoardImage->image());
  EXPECT_EQ(board_->yijiBoardImage->image()->name(), base + ".jpg");
  EXPECT_EQ(board_->yijiBoardImage->image()->scale(), 1);
  platform::render::Image::setScreenScale(1);
}

}  // namespace
}  // namespace tavemo::test
