/*
 * Plays small generated GIFs in a view and checks which frame is shown at which moment. Time comes
 * from advancing the main run loop by hand, so nothing here really waits. The view ticks once on
 * creation and then every 0.3 s, each tick moving the index on by one and wrapping at the frame
 * count. The remaining tests cover files without usable frames and the ways in which the timer
 * must end.
 */
#include "more/GifView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "tests/support/GifBytes.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

using platform::RunLoop;

class GifViewTest : public ::testing::Test {
 protected:
  std::filesystem::path gifFile(int frames) {
    const auto path = folder_.folders().caches / ("anim" + std::to_string(frames) + ".gif");
    test::writeFile(path, test::gif::solidFramesGif(4, 4, frames));
    return path;
  }

  test::TestEnvironment folder_;
};

TEST_F(GifViewTest, FourFramesPlayOneTwoThreeZeroAtThreeTenthSteps) {
  auto view = GifView::initWithFrame({0, 0, 4, 4}, gifFile(4));
  ASSERT_EQ(view->count(), 4u);
  EXPECT_EQ(view->index(), 1u);  // the immediate first tick
  std::vector<std::size_t> shown{view->index()};
  // Each round stops just short of a step and then completes it: 0.29 s changes nothing, another
  // 0.01 s moves the index. From 1 this gives 2, 3, 0 and 1, so the wrap is covered too.
  for (int step = 0; step < 4; ++step) {
    RunLoop::main().advance(0.29);
    EXPECT_EQ(view->index(), shown.back()) << "no step before 0.3 s";
    RunLoop::main().advance(0.01);
    shown.push_back(view->index());
  }
  EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2, 3, 0, 1}));
  ASSERT_NE(view->image(), nullptr);
  EXPECT_EQ(view->image()->size(), (platform::geometry::Size{4, 4}));
}

TEST_F(GifViewTest, TheShownPictureIsTheFrameOfTheIndex) {
  const auto path = gifFile(3);
  auto view = GifView::initWithFrame({0, 0, 4, 4}, path);
  // Frames decode to distinct pictures; compare by pixel colour of each frame's first pixel.
  const auto source = platform::render::AnimatedImage::fromFile(path);
  ASSERT_TRUE(source);
  ASSERT_NE(view->image(), nullptr);
  auto firstPixel = [](const platform::render::Image& image) {
    // Reads the first four bytes of the surface as one number. Only equality matters, so the order
    // of the colour channels does not.
    return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.surface()));
  };
  // The first picture shown is frame 1, not frame 0, because of the tick made on creation.
  EXPECT_EQ(firstPixel(*view->image()), firstPixel(*source->frame(1).image));
  RunLoop::main().advance(0.3);
  EXPECT_EQ(firstPixel(*view->image()), firstPixel(*source->frame(2).image));
  // If these two frames looked alike, the comparisons above would pass even for a view that never
  // moved.
  EXPECT_NE(firstPixel(*source->frame(1).image), firstPixel(*source->frame(2).image));
}

TEST_F(GifViewTest, OneFrameStaysAndNoFramesOrNoFileRunNoTimer) {
  auto still = GifView::initWithFrame({0, 0, 4, 4}, gifFile(1));
  // Three steps' worth of time; with a single frame, every step wraps back to index 0.
  RunLoop::main().advance(0.9);
  EXPECT_EQ(still->index(), 0u);
  EXPECT_NE(still->image(), nullptr);

  const auto empty = folder_.folders().caches / "empty.gif";
  test::writeFile(empty, test::gif::gifBytes(4, 4, {}));
  const auto junk = folder_.folders().caches / "junk.gif";
  test::writeFile(junk, "GIF89a not really");
  // Three ways to have nothing to play: a GIF holding no frames, a file with only a GIF's opening
  // characters, and no file at all.
  for (const auto& path : {empty, junk, folder_.folders().caches / "missing.gif"}) {
    auto view = GifView::initWithFrame({0, 0, 4, 4}, path);
    EXPECT_EQ(view->count(), 0u) << path;
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->image(), nullptr);
    RunLoop::main().advance(0.6);
    EXPECT_EQ(view->index(), 0u);
  }
}

TEST_F(GifViewTest, LeavingTheSuperviewOrGoingAwayStopsTheTimer) {
  auto parent = std::make_shared<platform::ui::View>(platform::geometry::Rect{0, 0, 10, 10});
  auto view = GifView::initWithFrame({0, 0, 4, 4}, gifFile(4));
  parent->addSubview(view);
  RunLoop::main().advance(0.3);
  EXPECT_EQ(view->index(), 2u);
  view->removeFromSuperview();
  EXPECT_FALSE(view->isPlaying());
  RunLoop::main().advance(0.9);
  EXPECT_EQ(view->index(), 2u);

  // Taken after the first view has stopped, so the new view's timer is the only difference.
  const auto before = RunLoop::main().scheduledCount();
  auto gone = GifView::initWithFrame({0, 0, 4, 4}, gifFile(4));
  EXPECT_EQ(RunLoop::main().scheduledCount(), before + 1);
  // This drops the only reference held here. The count falling back shows that the timer does not
  // keep the view alive.
  gone.reset();
  EXPECT_EQ(RunLoop::main().scheduledCount(), before);
  RunLoop::main().advance(0.6);  // nothing reaches the destroyed view
}

}  // namespace
}  // namespace tavemo
