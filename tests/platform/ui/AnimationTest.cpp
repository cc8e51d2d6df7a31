/*
 * Checks that animated changes reach the view's model at once, while the Animator keeps a record
 * of the old and new values and works out what is shown at a given moment. Changes are captured
 * between beginAnimations and commitAnimations or inside the block given to animate. Tests then
 * look up the record by name or as the latest one, ask for the presentation at a chosen time, or
 * advance the driver's time to reach the completion.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

using AnimationTest = tavemo::test::ScreenTest;

TEST_F(AnimationTest, TheModelTakesTheFinalStateAtOnceAndTheBlockIsRecorded) {
  auto splash = std::make_shared<View>(Rect{0, -20, 320, 480});
  window->addSubview(splash);
  bool stopped = false;
  // The setters up to commitAnimations apply to this open block, so they must come after the begin
  // and before the commit.
  View::beginAnimations("View Flip");
  View::setAnimationDuration(0.75);
  View::setAnimationCurve(AnimationCurve::EaseInOut);
  View::setAnimationTransition(AnimationTransition::FlipFromRight, window, true);
  View::setAnimationDidStop([&] { stopped = true; });
  splash->setAlpha(0);
  splash->setFrame({-50, -70, 420, 600});
  View::commitAnimations();

  EXPECT_EQ(splash->alpha(), 0);
  EXPECT_EQ(splash->frame(), (Rect{-50, -70, 420, 600}));
  const Animation* a = Animator::shared().last("View Flip");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->duration, 0.75);
  EXPECT_EQ(a->curve, AnimationCurve::EaseInOut);
  EXPECT_EQ(a->transition, AnimationTransition::FlipFromRight);
  EXPECT_TRUE(a->cachesTransition);
  EXPECT_EQ(a->transitionView.lock(), window);
  const AnimatedChange* fade = a->change(*splash, AnimatedProperty::Alpha);
  ASSERT_TRUE(fade);
  // A new view has alpha 1; the record keeps that as the starting value although the model already
  // says 0.
  EXPECT_EQ(fade->fromAlpha, 1);
  EXPECT_EQ(fade->toAlpha, 0);
  const AnimatedChange* grow = a->change(*splash, AnimatedProperty::Frame);
  ASSERT_TRUE(grow);
  EXPECT_EQ(grow->fromFrame, (Rect{0, -20, 320, 480}));

  // 0.7 seconds fall short of the 0.75 duration, and the 0.05 that follow reach it exactly.
  driver.advance(0.7);
  EXPECT_FALSE(stopped);
  driver.advance(0.05);
  EXPECT_TRUE(stopped);
}

TEST_F(AnimationTest, WhatIsShownMovesFromTheOldValueToTheNewOverTheDuration) {
  auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
  window->addSubview(view);
  // One second long after a delay of half a second, so it runs from 0.5 to 1.5.
  Animator::shared().animate(1.0, 0.5, AnimationCurve::Linear, [&] {
    view->setAlpha(0);
    view->setFrame({100, 0, 100, 100});
  });
  // The exact comparisons below rely on the clock standing still between the animate call and this
  // reading.
  TimePoint start = Clock::currentTime();
  auto at = [&](double s) { return start + secondsToDuration(s); };
  EXPECT_EQ(Animator::shared().presentationAlpha(*view, at(0.25)), 1);  // still waiting for the delay
  // At 1.0 the animation has run (1.0 - 0.5) / 1.0 = half its way: alpha 0.5 and x 50.
  EXPECT_DOUBLE_EQ(Animator::shared().presentationAlpha(*view, at(1.0)), 0.5);
  EXPECT_DOUBLE_EQ(Animator::shared().presentationFrame(*view, at(1.0)).x, 50);
  EXPECT_EQ(Animator::shared().presentationAlpha(*view, at(2.0)), 0);
  EXPECT_TRUE(Animator::shared().isAnimating(at(1.0)));
  EXPECT_FALSE(Animator::shared().isAnimating(at(1.6)));

  // A change outside an animation shows at once.
  Animator::shared().animate(1.0, 0, AnimationCurve::Linear, [&] { view->setAlpha(1); });
  // Setting the value directly overrides the running animation, so the same 0.3 is shown at its
  // midpoint.
  view->setAlpha(0.3);
  EXPECT_EQ(Animator::shared().presentationAlpha(*view, at(0.5)), 0.3);
}

TEST_F(AnimationTest, CompletionRunsAfterTheDurationAndNestedBlocksRecordThemselves) {
  auto view = std::make_shared<View>();
  int done = 0;
  // Adding the flag counts only completions that report finished as true.
  View::animate(0.3, [&] { view->setAlpha(0.5); }, [&](bool finished) { done += finished; });
  View::beginAnimations("outer");
  View::setAnimationDuration(1);
  View::beginAnimations("inner");
  View::setAnimationDuration(0.2);
  // Goes to the innermost open block. After the inner commit the frame change below goes to the
  // outer one.
  view->setAlpha(0.1);
  View::commitAnimations();
  view->setFrame({0, 0, 5, 5});
  View::commitAnimations();
  EXPECT_TRUE(Animator::shared().last("inner")->change(*view, AnimatedProperty::Alpha));
  EXPECT_FALSE(Animator::shared().last("inner")->change(*view, AnimatedProperty::Frame));
  EXPECT_TRUE(Animator::shared().last("outer")->change(*view, AnimatedProperty::Frame));
  EXPECT_EQ(done, 0);
  driver.advance(0.3);
  EXPECT_EQ(done, 1);
  // Both begins have had their commit, so nothing is being recorded any more.
  EXPECT_FALSE(Animator::shared().isRecording());
}

TEST_F(AnimationTest, ContentTransitionsAreRecordedWithTheirDirection) {
  auto board = std::make_shared<View>();
  Animator::shared().addTransition(board, TransitionType::Push, TransitionSubtype::FromTop, 0.2, AnimationCurve::EaseOut);
  // Without a name, last() gives the most recent record.
  const Animation* a = Animator::shared().last();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->isContentTransition);
  EXPECT_EQ(a->transitionType, TransitionType::Push);
  EXPECT_EQ(a->transitionSubtype, TransitionSubtype::FromTop);
  EXPECT_EQ(a->duration, 0.2);
  EXPECT_EQ(a->transitionView.lock(), board);
}

}  // namespace
}  // namespace platform::ui
