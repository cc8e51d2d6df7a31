#pragma once
// GIF files written with giflib's encoder, for tests of the decoder and the views that play them.
// Tests that include this link GIF::GIF.

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavemo::test::gif {

// GIF frames written with giflib's encoder over an 8-colour palette.
enum Colour : GifPixelType { kBlack, kRed, kGreen, kBlue, kWhite, kYellow, kClear = 7 };

struct GifFrame {
  int left, top, width, height;
  int disposal, delayCentiseconds, transparent;
  bool interlaced;
  std::vector<GifPixelType> pixels;  // row after row, top to bottom
};

inline int appendGif(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

inline std::string gifBytes(int width, int height, const std::vector<GifFrame>& frames) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, appendGif, &error);
  EXPECT_TRUE(gif);
  EGifSetGifVersion(gif, true);
  const GifColorType palette[8] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                   {255, 255, 255}, {255, 255, 0}, {9, 9, 9}, {7, 7, 7}};
  ColorMapObject* map = GifMakeMapObject(8, palette);
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock control{f.disposal, false, f.delayCentiseconds, f.transparent};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr), GIF_OK);
    std::vector<int> rows;
    if (f.interlaced) {
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < f.height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      std::vector<GifPixelType> row(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
      EXPECT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

// `count` frames of one solid colour each (black, red, green, … in turn), 0.1 s apart.
inline std::string solidFramesGif(int width, int height, int count) {
  std::vector<GifFrame> frames;
  for (int i = 0; i < count; ++i)
    frames.push_back({0, 0, width, height, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, false,
                      std::vector<GifPixelType>(width * height, static_cast<GifPixelType>(i % 6))});
  return gifBytes(width, height, frames);
}

}  // namespace tavemo::test::gif
