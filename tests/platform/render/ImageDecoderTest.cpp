#include "platform/render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <gif_lib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/render/AnimatedImage.h"
#include "platform/render/Image.h"
#include "platform/render/Snapshot.h"
#include "tests/support/GifBytes.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/TestSupport.h"

namespace platform::render {
namespace {

namespace fs = std::filesystem;
using namespace tavemo::test::gif;

// Channels as stored in the surface, without undoing premultiplied alpha. near() therefore demands
// alpha 255, where stored and real colour are the same. The default tolerance of 12 leaves room
// for JPEG loss.
struct Pixel {
  int r, g, b, a;
  bool near(int R, int G, int B, int tolerance = 12) const {
    return a == 255 && std::abs(r - R) <= tolerance && std::abs(g - G) <= tolerance && std::abs(b - B) <= tolerance;
  }
};

// Coordinates are surface pixels, not points, and must lie inside the surface because nothing here
// checks them. A picture at scale 2 is read at twice its point position.
Pixel pixelAt(cairo_surface_t* surface, int x, int y) {
  // Cairo requires a flush before its pixel memory is read directly, or pending drawing could be
  // missing.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
  // Cairo leaves the top byte of an RGB24 pixel undefined. Setting it to 255 lets opaque pictures
  // pass the alpha check in Pixel::near.
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) v |= 0xFF000000u;
  return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255), int(v >> 24)};
}

// A picture whose left half is red and right half blue.
cairo_surface_t* halves(int width, int height) {
  // The caller owns the returned surface and must destroy it, as pngBytes and jpegBytes do.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, width / 2.0, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, width / 2.0, 0, width / 2.0, height);
  cairo_fill(cr);
  cairo_destroy(cr);
  return surface;
}

std::string pngBytes(int width, int height) {
  cairo_surface_t* surface = halves(width, height);
  std::string bytes = tavemo::test::pngOf(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

std::string jpegBytes(int width, int height) {
  cairo_surface_t* surface = halves(width, height);
  std::string bytes = tavemo::test::jpegOf(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

// Overwrites two bytes in place, high byte first: 60000 is 0xEA60 and becomes EA 60. Both
// positions must already exist in the string.
void putBigEndian16(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value);
}

// The same picture with a header that claims 60000 × 60000 pixels.
std::string withAbsurdSize(std::string bytes) {
  if (ImageDecoder::formatOf(bytes) == ImageFormat::PNG) {  // IHDR width and height (the CRC no longer matches either)
    // The 8 signature bytes, the chunk length and the chunk type put the width at offset 16 and
    // the height at 20. Both are 32-bit, so the upper half is set to 0 and the lower half to
    // 60000.
    for (std::size_t at : {16u, 20u}) {
      putBigEndian16(bytes, at, 0);
      putBigEndian16(bytes, at + 2, 60000);
    }
  } else {  // the baseline frame header: FF C0, length, precision, height, width
    // Counted from the marker, 2 marker bytes, 2 length bytes and 1 precision byte put the height
    // at offset 5 and the width at 7.
    const std::size_t sof = bytes.find("\xFF\xC0");
    putBigEndian16(bytes, sof + 5, 60000);
    putBigEndian16(bytes, sof + 7, 60000);
  }
  return bytes;
}

// Four frames over an 8 × 8 screen, one per disposal method:
// 0: the whole screen, interlaced, red above yellow; kept.
// 1: green over the top-left 4 × 4; cleared to transparent afterwards.
// 2: blue 2 × 2 at (4, 4) with one see-through pixel; the screen restored afterwards.
// 3: one white pixel at (7, 7).
std::string fourFrameGif() {
  // Palette indexes row by row: the first 32 fill rows 0 to 3 with red, the rest fill rows 4 to 7
  // with yellow. The compositing test reads rows 3 and 4, on either side of that border, to catch
  // misplaced interlaced rows.
  std::vector<GifPixelType> first(64);
  for (int i = 0; i < 64; ++i) first[i] = i < 32 ? kRed : kYellow;
  return gifBytes(8, 8, {{0, 0, 8, 8, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, true, first},
                         {0, 0, 4, 4, DISPOSE_BACKGROUND, 20, NO_TRANSPARENT_COLOR, false, std::vector<GifPixelType>(16, kGreen)},
                         {4, 4, 2, 2, DISPOSE_PREVIOUS, 0, kClear, false, {kBlue, kClear, kBlue, kBlue}},
                         {7, 7, 1, 1, DISPOSAL_UNSPECIFIED, 5, NO_TRANSPARENT_COLOR, false, {kWhite}}});
}

// The pixel data of frame `index` (after its descriptor, without a local palette) turned into
// codes the decoder refuses, its blocks left whole.
std::string withDamagedFrame(std::string bytes, int index) {
  std::size_t at = bytes.find("\x21\xF9");  // each frame's control block comes first
  for (int i = 0; i < index; ++i) at = bytes.find("\x21\xF9", at + 1);
  const std::size_t data = bytes.find('\x2C', at + 8) + 10 + 1;  // descriptor, then the code size
  const auto length = static_cast<unsigned char>(bytes[data]);
  for (std::size_t k = 1; k <= length; ++k) bytes[data + k] = '\xFF';
  return bytes;
}

// A 1 × 1 screen over `frames` frames of 4096 × 4096: one frame encoded, its bytes repeated.
std::string gifBomb(int frames) {
  const std::string one = gifBytes(1, 1, {{0, 0, 4096, 4096, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, false,
                                            std::vector<GifPixelType>(4096 * 4096, kRed)}});
  const std::size_t start = one.find("\x21\xF9");
  std::string bytes = one.substr(0, start);
  for (int i = 0; i < frames; ++i) bytes += one.substr(start, one.size() - 1 - start);
  return bytes + ";";
}

TEST(ImageDecoderTest, PicturesAreToldApartByTheirBytesNotTheirNames) {
  tavemo::test::TestEnvironment env;
  // The order matters: the format checks at the end of the test pick entries 0, 1 and 3 by index.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"photo.jpg", jpegBytes(64, 32)},
      {"drawn.jpg", pngBytes(64, 32)},   // PNG under a JPEG name
      {"photo.png", jpegBytes(64, 32)},  // and the other way round
      {"moving.jpg", gifBytes(64, 32, {{0, 0, 64, 32, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, false, [] {
                                          std::vector<GifPixelType> p(64 * 32);
                                          // i % 64 is the column, so columns 0 to 31 are red and
                                          // the rest blue, the same picture that halves() draws.
                                          for (int i = 0; i < 64 * 32; ++i) p[i] = i % 64 < 32 ? kRed : kBlue;
                                          return p;
                                        }()}})},
  };
  for (const auto& file : files) {
    tavemo::test::writeFile(env.root() / file.name, file.bytes);
    // Reading from disk and decoding from memory must give the same result. The names carry no
    // @2x, so 64 × 32 pixels are also 64 × 32 points. The probes at columns 8 and 56 stay far from
    // the colour border at 32, where JPEG smears the two colours.
    for (const auto& image : {Image::fromFile(env.root() / file.name), Image::fromData(file.bytes)}) {
      ASSERT_TRUE(image) << file.name;
      EXPECT_EQ(image->size(), (geometry::Size{64, 32})) << file.name;
      EXPECT_TRUE(pixelAt(image->surface(), 8, 16).near(255, 0, 0)) << file.name;
      EXPECT_TRUE(pixelAt(image->surface(), 56, 16).near(0, 0, 255)) << file.name;
    }
  }
  EXPECT_EQ(ImageDecoder::formatOf(files[0].bytes), ImageFormat::JPEG);
  EXPECT_EQ(ImageDecoder::formatOf(files[1].bytes), ImageFormat::PNG);
  EXPECT_EQ(ImageDecoder::formatOf(files[3].bytes), ImageFormat::GIF);
}

TEST(ImageDecoderTest, PaintedPicturesAreWrittenInTheFormatOfTheirNames) {
  tavemo::test::TestEnvironment env;
  // The two rectangles cover the whole 20 × 20 area, so no pixel of the clear background remains
  // and the alpha check holds for both PNG and JPEG.
  auto paint = [](Canvas& canvas) {
    canvas.fillRect({0, 0, 10, 20}, geometry::Color::rgb(255, 0, 0));
    canvas.fillRect({10, 0, 10, 20}, geometry::Color::rgb(0, 0, 255));
  };
  for (const char* name : {"a@2x.jpg", "b@2x.JPEG", "c@2x.png"}) {
    const fs::path file = env.root() / name;
    // 20 × 20 points at scale 2 are 40 × 40 pixels. Image::fromFile reads the @2x in the name and
    // reports 20 × 20 points again.
    ASSERT_TRUE(writePicture(paint, {20, 20}, 2, file, geometry::Color::clear())) << name;
    std::string bytes;
    ASSERT_TRUE(ImageDecoder::readFile(file, &bytes));
    EXPECT_EQ(ImageDecoder::formatOf(bytes), file.extension() == ".png" ? ImageFormat::PNG : ImageFormat::JPEG) << name;
    auto image = Image::fromFile(file);
    ASSERT_TRUE(image) << name;
    EXPECT_EQ(image->size(), (geometry::Size{20, 20})) << name;  // every pixel of scale 2, not a quarter
    // Row 38 is close to the bottom of the 40 pixel rows. Painting at scale 1 would end at pixel
    // 20 and leave both probes without colour.
    EXPECT_TRUE(pixelAt(image->surface(), 2, 38).near(255, 0, 0)) << name;
    EXPECT_TRUE(pixelAt(image->surface(), 37, 38).near(0, 0, 255)) << name;
  }
}

TEST(ImageDecoderTest, WhatDoesNotDecodeIsNoPicture) {
  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  const std::string png = pngBytes(64, 32), jpeg = jpegBytes(64, 32), gif = fourFrameGif();
  std::string bigGif = gif;
  putBigEndian16(bigGif, 6, 0x60EA);  // little-endian 60000 × 60000 screen
  putBigEndian16(bigGif, 8, 0x60EA);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"garbage", garbage},
      {"a PNG signature and then garbage", png.substr(0, 8) + garbage},
      {"a JPEG marker and then garbage", "\xFF\xD8\xFF" + garbage},
      {"half a PNG", png.substr(0, png.size() / 2)},
      {"half a JPEG", jpeg.substr(0, jpeg.size() / 2)},
      {"a PNG of 60000 × 60000", withAbsurdSize(png)},
      {"a JPEG of 60000 × 60000", withAbsurdSize(jpeg)},
      {"a GIF of 60000 × 60000", bigGif},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Image::fromData(c.bytes)) << c.what;
    EXPECT_FALSE(AnimatedImage::fromData(c.bytes)) << c.what;
    EXPECT_EQ(ImageDecoder::frameCount(c.bytes), 0u) << c.what;
  }
  tavemo::test::TestEnvironment env;
  tavemo::test::writeFile(env.root() / "cut.jpg", jpeg.substr(0, jpeg.size() - 200));
  EXPECT_FALSE(Image::fromFile(env.root() / "cut.jpg"));
  EXPECT_FALSE(Image::fromFile(env.root() / "missing.jpg"));
}

// Damaged bytes of each format (bytes overwritten, runs cut out) give no picture or one within
// the bounds, never a crash or an overrun (which the sanitizer build reports).
TEST(ImageDecoderTest, DamagedPicturesNeverCrash) {
  std::mt19937 random(2026);
  for (const std::string& good : {pngBytes(48, 24), jpegBytes(48, 24), fourFrameGif()}) {
    for (int round = 0; round < 150; ++round) {
      std::string bytes = good;
      for (int n = 0; n < 1 + round % 4; ++n) bytes[6 + random() % (bytes.size() - 6)] = static_cast<char>(random());
      if (round % 3 == 0) bytes.erase(10 + random() % (bytes.size() - 20), 1 + random() % 8);
      const auto frames = ImageDecoder::decodeFrames(bytes);
      // Counting skips a GIF's pixel data: damage in it ends the decoded frames early.
      EXPECT_LE(frames.size(), ImageDecoder::frameCount(bytes));
      if (auto animation = AnimatedImage::fromData(bytes))
        for (std::size_t i = 0; i < animation->frameCount(); ++i) EXPECT_TRUE(animation->frame(i).image);
      for (const auto& frame : frames) {
        EXPECT_TRUE(ImageDecoder::sizeIsSane(cairo_image_surface_get_width(frame.surface),
                                             cairo_image_surface_get_height(frame.surface)));
        EXPECT_GT(frame.delay, -1e-9);
        cairo_surface_destroy(frame.surface);
      }
    }
  }
}

TEST(ImageDecoderTest, GifFramesAreCompositedByTheirDisposalMethods) {
  const std::string bytes = fourFrameGif();
  EXPECT_EQ(AnimatedImage::frameCount(bytes), 4u);
  auto animation = AnimatedImage::fromData(bytes);
  ASSERT_TRUE(animation);
  ASSERT_EQ(animation->frameCount(), 4u);
  // Each frame's image is the whole composited screen at that moment, not just the frame's own
  // rectangle, so the same coordinates can be compared across frames.
  auto at = [&](std::size_t frame, int x, int y) { return pixelAt(animation->frame(frame).image->surface(), x, y); };

  EXPECT_TRUE(at(0, 0, 3).near(255, 0, 0));    // interlaced rows land in place
  EXPECT_TRUE(at(0, 0, 4).near(255, 255, 0));
  EXPECT_TRUE(at(1, 0, 0).near(0, 255, 0));    // drawn over the first frame
  EXPECT_TRUE(at(1, 5, 5).near(255, 255, 0));
  EXPECT_EQ(at(2, 0, 0).a, 0);                 // the second frame's area was cleared
  EXPECT_TRUE(at(2, 4, 4).near(0, 0, 255));
  EXPECT_TRUE(at(2, 5, 4).near(255, 255, 0));  // seen through the transparent pixel
  EXPECT_TRUE(at(3, 4, 4).near(255, 255, 0));  // the third frame was undone
  EXPECT_EQ(at(3, 0, 0).a, 0);
  EXPECT_TRUE(at(3, 7, 7).near(255, 255, 255));

  // GIF delays count hundredths of a second, so 10, 20 and 5 become 0.1, 0.2 and 0.05. The third
  // frame stores 0 and gets 0.1, which brings the total to 0.45.
  const double delays[] = {0.1, 0.2, 0.1, 0.05};  // an unset delay plays at the usual 100 ms
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(animation->frame(i).delay, delays[i]) << i;
  EXPECT_DOUBLE_EQ(animation->duration(), 0.45);
  // The frames start at 0, 0.1, 0.3 and 0.4 seconds. So 0.15 falls in frame 1 and 0.42 in frame 3.
  // The looping case is three full rounds plus 0.35, which falls in frame 2.
  EXPECT_EQ(animation->frameAt(0), 0u);
  EXPECT_EQ(animation->frameAt(0.15), 1u);
  EXPECT_EQ(animation->frameAt(0.42), 3u);
  EXPECT_EQ(animation->frameAt(0.45 * 3 + 0.35), 2u);  // looping

  // An endless flip-book stops at the frame limit instead of filling memory.
  std::vector<GifFrame> many(ImageDecoder::kMaxFrames + 5, {0, 0, 1, 1, DISPOSE_DO_NOT, 2, NO_TRANSPARENT_COLOR, false, {kRed}});
  // Five frames more than the limit. The surplus is dropped and the animation still loads, with
  // the count and the decoded frames ending at the same number.
  const std::string flipBook = gifBytes(1, 1, many);
  EXPECT_EQ(AnimatedImage::frameCount(flipBook), ImageDecoder::kMaxFrames);
  ASSERT_TRUE(AnimatedImage::fromData(flipBook));
  EXPECT_EQ(AnimatedImage::fromData(flipBook)->frameCount(), ImageDecoder::kMaxFrames);

  // A still picture is one frame; a GIF is its first frame as a plain picture.
  EXPECT_EQ(AnimatedImage::frameCount(pngBytes(4, 4)), 1u);
  // The corner (7, 7) belongs to the first frame's yellow half, so alpha 255 there shows that the
  // whole first screen is present.
  auto still = Image::fromData(bytes);
  ASSERT_TRUE(still);
  EXPECT_TRUE(pixelAt(still->surface(), 0, 0).near(255, 0, 0));
  EXPECT_EQ(pixelAt(still->surface(), 7, 7).a, 255);
}

TEST(ImageDecoderTest, GifFramesAreDecodedWhenAskedFor) {
  std::vector<GifFrame> frames;
  for (int i = 0; i < 50; ++i)
    frames.push_back({0, 0, 2, 2, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, false, std::vector<GifPixelType>(4, i % 2 ? kRed : kBlue)});
  const std::string bytes = gifBytes(2, 2, frames);
  auto animation = AnimatedImage::fromData(bytes);
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->frameCount(), 50u);
  EXPECT_DOUBLE_EQ(animation->duration(), 5.0);
  EXPECT_EQ(animation->decodedFrameCount(), 1u);
  EXPECT_TRUE(pixelAt(animation->frame(3).image->surface(), 0, 0).near(255, 0, 0));
  EXPECT_EQ(animation->decodedFrameCount(), 4u);

  // A still picture of a GIF whose later frames are damaged is its first frame: they are not read.
  auto still = Image::fromData(withDamagedFrame(bytes, 1));
  ASSERT_TRUE(still);
  EXPECT_TRUE(pixelAt(still->surface(), 0, 0).near(0, 0, 255));
}

TEST(ImageDecoderTest, ADamagedLaterGifFrameLeavesTheLastGoodOneShown) {
  const std::string gif = fourFrameGif();
  const struct {
    const char* what;
    std::string bytes;
    std::size_t counted;  // frames found without decoding
  } cases[] = {
      {"the third frame's pixels damaged", withDamagedFrame(gif, 2), 4},
      {"the file cut inside the third frame", gif.substr(0, gif.find("\x2C\x04\x00\x04\x00", 0, 5) + 12), 2},
  };
  for (const auto& c : cases) {
    auto animation = AnimatedImage::fromData(c.bytes);
    ASSERT_TRUE(animation) << c.what;
    ASSERT_EQ(animation->frameCount(), c.counted) << c.what;
    const auto second = animation->frame(1).image;
    for (std::size_t i = 2; i < c.counted; ++i) EXPECT_EQ(animation->frame(i).image, second) << c.what;
    EXPECT_EQ(animation->decodedFrameCount(), 2u) << c.what;
    EXPECT_TRUE(pixelAt(second->surface(), 0, 0).near(0, 255, 0)) << c.what;
    const auto frames = ImageDecoder::decodeFrames(c.bytes);
    EXPECT_EQ(frames.size(), 2u) << c.what;
    for (const auto& frame : frames) cairo_surface_destroy(frame.surface);
  }
  // A damaged first frame is no picture.
  EXPECT_FALSE(AnimatedImage::fromData(withDamagedFrame(gif, 0)));
  EXPECT_FALSE(Image::fromData(withDamagedFrame(gif, 0)));
}

TEST(ImageDecoderTest, AGifWhoseFramesWouldTakeTooManyPixelsIsRefusedUnread) {
  // 200 frames of 4096 × 4096 on a 1 × 1 screen: 2.3 MB that would decode 3.4 billion pixels.
  const std::string bomb = gifBomb(200);
  EXPECT_FALSE(Image::fromData(bomb));
  EXPECT_FALSE(AnimatedImage::fromData(bomb));
  EXPECT_EQ(ImageDecoder::frameCount(bomb), 0u);
  // Within the budget such frames still decode.
  auto few = AnimatedImage::fromData(gifBomb(2));
  ASSERT_TRUE(few);
  EXPECT_EQ(few->frameCount(), 2u);
  EXPECT_TRUE(pixelAt(few->frame(1).image->surface(), 0, 0).near(255, 0, 0));
}

}  // namespace
}  // namespace platform::render
