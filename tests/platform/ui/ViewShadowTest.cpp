#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/views/Painter.h"
#include "platform/ui/views/TableViewCell.h"
#include "platform/ui/views/View.h"
#include "tests/platform/render/PixelSurface.h"

namespace platform::ui {
namespace {

using render::test::PixelSurface;

std::shared_ptr<View> box(const Rect& frame, const Color& colour) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(colour);
  return view;
}

void castShadow(View& view, const Color& colour, double opacity, Size offset, double radius) {
  view.setShadowColor(colour);
  view.setShadowOpacity(opacity);
  view.setShadowOffset(offset);
  view.setShadowRadius(radius);
}

// The same 100 x 60 red rectangle at (30, 30), casting a blue shadow offset (6, 6) with radius 4:
// either an opaque view (its rectangle) or a clear view holding it (a blurred copy of its content).
std::shared_ptr<View> shadowTree(bool opaque) {
  auto root = box({0, 0, 200, 140}, Color::white());
  std::shared_ptr<View> caster;
  if (opaque) {
    caster = box({30, 30, 100, 60}, Color::rgb(255, 0, 0));
  } else {
    caster = std::make_shared<View>(Rect{30, 30, 100, 60});
    caster->addSubview(box({0, 0, 100, 60}, Color::rgb(255, 0, 0)));
  }
  castShadow(*caster, Color::rgb(0, 0, 255), 1, {6, 6}, 4);
  root->addSubview(caster);
  return root;
}

TEST(ViewShadow, FallsWhereItsOffsetAndBlurReachAndNowhereElse) {
  for (bool opaque : {true, false})
    for (double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(opaque ? "opaque" : "content") + " @" + std::to_string(scale));
      PixelSurface pixels(200, 140, scale);
      Painter::paintFinal(*shadowTree(opaque), pixels.canvas());
      // Under the view's content: the content, not the shadow.
      EXPECT_TRUE(pixels.at(80, 60).near(255, 0, 0));
      EXPECT_TRUE(pixels.at(128, 88).near(255, 0, 0));
      // Past the right and bottom edges, inside the offset: the shadow's colour.
      for (auto [x, y] : {std::pair{133.0, 60.0}, {80.0, 93.0}, {133.0, 93.0}}) {
        auto p = pixels.at(x, y);
        EXPECT_LT(p.r, 140) << x << "," << y;
        EXPECT_GT(p.b, 200) << x << "," << y;
      }
      // Beyond the blur, and on the side the offset moves away from: untouched.
      for (auto [x, y] : {std::pair{150.0, 60.0}, {80.0, 112.0}, {25.0, 60.0}, {80.0, 26.0}})
        EXPECT_TRUE(pixels.at(x, y).near(255, 255, 255, 2)) << x << "," << y;
      // The blur fades out: half-way down its tail it is lighter than at the edge.
      EXPECT_GT(pixels.at(140, 60).r, pixels.at(136, 60).r + 20);
    }
}

TEST(ViewShadow, TheRectangleTileMatchesTheBlurredContent) {
  // The cheap path stretches one blurred tile; it must give the same pixels as blurring the rectangle itself.
  PixelSurface tile(200, 140, 2), content(200, 140, 2);
  Painter::paintFinal(*shadowTree(true), tile.canvas());
  Painter::paintFinal(*shadowTree(false), content.canvas());
  int worst = 0;
  for (double y = 20; y < 110; y += 0.5)
    for (double x = 20; x < 150; x += 0.5) {
      auto a = tile.at(x, y), b = content.at(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 6);
}

TEST(ViewShadow, NoneWithoutOpacityAndFadedWithTheView) {
  PixelSurface none(200, 140, 1);
  auto tree = shadowTree(true);
  tree->subviews().front()->setShadowOpacity(0);
  Painter::paintFinal(*tree, none.canvas());
  EXPECT_TRUE(none.at(133, 93).near(255, 255, 255, 0));

  // Half the view's alpha: half the shadow (over white, blue's red channel sits near the middle).
  PixelSurface full(200, 140, 1), half(200, 140, 1);
  Painter::paintFinal(*shadowTree(true), full.canvas());
  tree = shadowTree(true);
  tree->subviews().front()->setAlpha(0.5);
  Painter::paintFinal(*tree, half.canvas());
  EXPECT_GT(half.at(133, 93).r, full.at(133, 93).r + 60);
  EXPECT_LT(half.at(133, 93).r, 250);
}

// Pixels of the accessory's rectangle that are not the cell's background picture.
int marksOverBackground(TableViewCellAccessoryType type, bool selected) {
  auto cell = std::make_shared<TableViewCell>();
  cell->setFrame({0, 0, 320, 44});
  cell->setBackgroundView(box({}, Color::rgb(0, 160, 0)));
  cell->setSelectedBackgroundView(box({}, Color::rgb(0, 160, 0)));
  cell->setAccessoryType(type);
  cell->setSelected(selected);
  cell->layoutIfNeeded();
  PixelSurface pixels(320, 44, 2);
  Painter::paintFinal(*cell, pixels.canvas());
  Rect a = cell->accessoryRect();
  int marks = 0;
  for (double y = a.y; y < a.maxY(); y += 0.5)
    for (double x = a.x; x < a.maxX(); x += 0.5)
      if (!pixels.at(x, y).near(0, 160, 0, 40)) ++marks;
  return marks;
}

TEST(CellAccessory, IsDrawnOverTheBackgroundViews) {
  for (auto type : {TableViewCellAccessoryType::DisclosureIndicator, TableViewCellAccessoryType::Checkmark,
                    TableViewCellAccessoryType::DetailDisclosureButton})
    for (bool selected : {false, true})
      EXPECT_GT(marksOverBackground(type, selected), 20) << static_cast<int>(type) << " selected " << selected;
  EXPECT_EQ(marksOverBackground(TableViewCellAccessoryType::None, false), 0);
}

}  // namespace
}  // namespace platform::ui
