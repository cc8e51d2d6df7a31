/*
 * Draws shapes and text on a surface in memory and checks single points, or the bounds of the ink,
 * against expected values. The tests run at scale 1 and at scale 2 with the same coordinates, so
 * each expectation has to hold at both. Surfaces start out white, which is why white stands for
 * "nothing drawn here". Text is checked twice: the size drawText returns must equal the measurer's
 * answer, and the ink must fit that size.
 */
#include "platform/render/Canvas.h"

#include <gtest/gtest.h>

#include "platform/render/TextMeasurer.h"
#include "tests/platform/render/PixelSurface.h"

namespace platform::render {
namespace {

using test::PixelSurface;
using geometry::Color;

class CanvasTest : public testing::TestWithParam<double> {};

TEST_P(CanvasTest, ShapesCoverTheirPointsAtEveryScale) {
  PixelSurface s(100, 100, GetParam());
  Canvas& c = s.canvas();
  c.fillRect({10, 10, 20, 20}, Color::rgb(255, 0, 0));
  c.fillEllipse({50, 10, 20, 20}, Color::rgb(0, 0, 255));
  c.strokeRect({10, 50, 30, 30}, Color::rgb(0, 128, 0), 2);
  c.drawLine({50, 60}, {90, 60}, Color::black(), 2);
  // The rectangle covers 10 to 30 on both axes, so 10.2 and 29.8 fall just inside and 30.2 just
  // outside.
  EXPECT_TRUE(s.at(10.2, 10.2).near(255, 0, 0));
  EXPECT_TRUE(s.at(29.8, 29.8).near(255, 0, 0));
  EXPECT_TRUE(s.at(30.2, 20).near(255, 255, 255));
  EXPECT_TRUE(s.at(60, 20).near(0, 0, 255));
  EXPECT_TRUE(s.at(50.5, 10.5).near(255, 255, 255));  // outside the ellipse's curve
  EXPECT_TRUE(s.at(10.5, 65).near(0, 128, 0));         // stroke stays inside the rectangle
  EXPECT_TRUE(s.at(25, 65).near(255, 255, 255));
  // A line of width 2 centred on y = 60 covers 59 to 61, so 59.5 lies within it at either scale.
  EXPECT_TRUE(s.at(70, 59.5).near(0, 0, 0));
}

TEST_P(CanvasTest, ClipAndTranslateAreUndoneByRestore) {
  PixelSurface s(100, 100, GetParam());
  Canvas& c = s.canvas();
  c.save();
  c.translate(20, 20);
  c.clipRect({0, 0, 10, 10});
  // In the moved coordinates this covers the whole surface, -20 + 20 = 0 to 100; only the clip, 20
  // to 30 on the surface, limits what is painted.
  c.fillRect({-20, -20, 100, 100}, Color::black());
  c.restore();
  // If the translation were still active this would land at 80, and the clip would hide it.
  c.fillRect({60, 60, 10, 10}, Color::rgb(255, 0, 0));
  EXPECT_TRUE(s.at(25, 25).near(0, 0, 0));
  EXPECT_TRUE(s.at(15, 15).near(255, 255, 255));
  EXPECT_TRUE(s.at(31, 25).near(255, 255, 255));
  EXPECT_TRUE(s.at(65, 65).near(255, 0, 0));
}

TEST_P(CanvasTest, AlphaMultipliesPerLevelAndAppliesToEverything) {
  PixelSurface s(100, 100, GetParam());
  Canvas& c = s.canvas();
  // Set before save(), so it belongs to the outer level and must survive both restores.
  c.setAlpha(0.5);
  c.save();
  c.setAlpha(0.5);
  EXPECT_DOUBLE_EQ(c.alpha(), 0.25);
  c.fillRect({0, 0, 10, 10}, Color::black());
  c.restore();
  EXPECT_DOUBLE_EQ(c.alpha(), 0.5);
  c.fillRect({20, 0, 10, 10}, Color::black());
  c.fillRoundedRect({40, 0, 20, 20}, 4, Color::rgb(0, 0, 0, 0.5));
  c.restore();  // one too many: ignored
  EXPECT_DOUBLE_EQ(c.alpha(), 0.5);
  // Black at 0.25 over white leaves 255 * 0.75 = 191, at 0.5 about 128. The rounded rectangle
  // reaches 191 by another way: 0.5 from its colour times 0.5 from the canvas. The tolerance of 3
  // absorbs rounding.
  EXPECT_TRUE(s.at(5, 5).near(191, 191, 191, 3));
  EXPECT_TRUE(s.at(25, 5).near(128, 128, 128, 3));
  EXPECT_TRUE(s.at(50, 10).near(191, 191, 191, 3));
}

// drawText must show exactly what the measurer measured: ink inside the answered size.
struct TextCase {
  const char* text;
  geometry::Rect box;
  LineBreakMode mode;
  int lines;
};

TEST_P(CanvasTest, TextIsDrawnWithinTheMeasuredSize) {
  // Kept in a named string because the cases below hold only its c_str() pointer.
  const std::string paragraph =
      "每日宜忌：宜早睡早起，多饮温水，适当运动；忌生冷油腻，忌熬夜。Tavemo keeps your daily board up to date.";
  const TextCase cases[] = {
      {paragraph.c_str(), {10, 10, 200, 1000}, LineBreakMode::WordWrap, 0},
      {paragraph.c_str(), {10, 10, 200, 50}, LineBreakMode::WordWrap, 0},
      {paragraph.c_str(), {10, 10, 200, 1000}, LineBreakMode::TruncateTail, 2},
      {paragraph.c_str(), {10, 10, 120, 30}, LineBreakMode::TruncateMiddle, 0},
      {paragraph.c_str(), {10, 10, 200, 1000}, LineBreakMode::Clip, 3},
      {"农历三月初八", {10, 10, 300, 40}, LineBreakMode::WordWrap, 1},
  };
  const Font font = Font::named("Helvetica Neue", 15);
  for (const auto& tc : cases) {
    SCOPED_TRACE(testing::Message() << "box " << tc.box.width << "x" << tc.box.height << " mode "
                                    << static_cast<int>(tc.mode) << " lines " << tc.lines);
    PixelSurface s(320, 480, GetParam());
    geometry::Size drawn = s.canvas().drawText(tc.text, tc.box, font, Color::black(), TextAlignment::Left, tc.mode, tc.lines);
    EXPECT_EQ(drawn, TextMeasurer::sizeWithFont(tc.text, font, tc.box.size(), tc.mode, tc.lines));
    geometry::Rect ink = s.inkBounds();
    // Stops this test when nothing was drawn, as the bounds checked below would then mean nothing.
    ASSERT_GT(ink.width, 0);
    // One point of slack at the left, right and bottom allows for soft glyph edges; the top gets
    // none.
    EXPECT_GE(ink.x, tc.box.x - 1);
    EXPECT_GE(ink.y, tc.box.y);
    EXPECT_LE(ink.maxX(), tc.box.x + drawn.width + 1);
    EXPECT_LE(ink.maxY(), tc.box.y + drawn.height + 1);
    // The last line shown has ink: nothing was cut above the measured height.
    EXPECT_GT(ink.maxY(), tc.box.y + drawn.height - TextMeasurer::lineHeight(font));
  }
}

TEST_P(CanvasTest, AlignmentPlacesTheLineInTheBox) {
  const Font font = Font::boldSystemFontOfSize(18);
  const geometry::Rect box{20, 10, 280, 40};
  const double width = TextMeasurer::sizeWithFont("体质养生", font, {280, 40}).width;
  struct {
    TextAlignment alignment;
    // The box runs from 20 to 300. For a text 72 wide, centred starts at 20 + 208 / 2 = 124 and
    // right-aligned at 300 - 72 = 228.
    double expectedLeft;
  } cases[] = {{TextAlignment::Left, 20}, {TextAlignment::Center, 20 + (280 - width) / 2}, {TextAlignment::Right, 300 - width}};
  for (const auto& c : cases) {
    PixelSurface s(320, 60, GetParam());
    s.canvas().drawText("体质养生", box, font, Color::black(), c.alignment);
    // Ink seldom begins exactly where the line does, because glyphs carry some blank space at
    // their side; hence the tolerance of 3.
    EXPECT_NEAR(s.inkBounds().x, c.expectedLeft, 3) << static_cast<int>(c.alignment);
  }
}

// Names the instances x1 and x2, since a test name may not contain the dot of 1.0.
INSTANTIATE_TEST_SUITE_P(Scales, CanvasTest, testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "x1" : "x2"; });

}  // namespace
}  // namespace platform::render
