/*
 * Puts a RunLoop through delayed calls, timers and posted tasks, and checks what ran, in which
 * order and at what time. Where time matters, a TestEnvironment is made before the loop, so that
 * loop.advance moves a manual clock and an hour passes without waiting. The tests on thread use
 * and exceptions do without one. Tasks write their results into locals of the test, which the
 * checks read once the loop has returned.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using platform::RunLoop;
using tavemo::test::TestEnvironment;

// Seconds since the manual clock's start.
double elapsed(TestEnvironment& scope, platform::TimePoint start) {
  return std::chrono::duration<double>(scope.clock().now() - start).count();
}

struct Firing {
  std::string name;
  double at;
};

TEST(RunLoopTest, CallsAndTimersFireInOrderAtTheirTimes) {
  TestEnvironment env;
  RunLoop loop;
  auto start = env.clock().now();
  std::vector<Firing> fired;
  // The inner lambda copies `name`, because that parameter is gone once `record` has returned.
  // `fired`, `env` and `start` live as long as the test and can be held by reference.
  auto record = [&](const char* name) { return [&, name] { fired.push_back({name, elapsed(env, start)}); }; };

  loop.performAfter(3, record("after3"));
  loop.performAfter(1, record("after1"));
  auto rotation = loop.scheduleTimer(2, true, record("every2"));
  loop.performAfter(1, record("after1-second"));  // same due time: scheduling order
  auto once = loop.scheduleTimer(4.5, false, record("once4.5"));

  loop.advance(0.5);
  EXPECT_TRUE(fired.empty());
  // Ends at exactly 6 s, so the third beat of the 2 s timer (2, 4, 6) also shows that work due at
  // the very end of an advance still runs.
  loop.advance(5.5);

  std::vector<std::pair<std::string, double>> expected = {
      {"after1", 1}, {"after1-second", 1}, {"every2", 2}, {"after3", 3}, {"every2", 4}, {"once4.5", 4.5}, {"every2", 6}};
  ASSERT_EQ(fired.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fired[i].name, expected[i].first) << i;
    EXPECT_NEAR(fired[i].at, expected[i].second, 1e-6) << fired[i].name;
  }
  EXPECT_NEAR(elapsed(env, start), 6, 1e-6);
  EXPECT_FALSE(once->isValid());
  EXPECT_TRUE(rotation->isValid());
  // Calls and one-shot timers leave the count once they have run; only the repeating timer
  // remains.
  EXPECT_EQ(loop.scheduledCount(), 1u);
}

TEST(RunLoopTest, CancelledCallNeverFires) {
  TestEnvironment env;
  RunLoop loop;
  int fired = 0;
  auto timeout = loop.performAfter(60, [&] { ++fired; });
  auto other = loop.performAfter(30, [&] { ++fired; });
  // Cancelled by a call due at the same instant, scheduled before it.
  RunLoop::CallId sameTime = 0;
  // The id is captured by reference since it is assigned only on the next line. By the time this
  // runs, at 10 s, it names the second call.
  loop.performAfter(10, [&] { EXPECT_TRUE(loop.cancel(sameTime)); });
  sameTime = loop.performAfter(10, [&] { ++fired; });

  EXPECT_TRUE(loop.cancel(timeout));
  EXPECT_FALSE(loop.cancel(timeout));
  loop.advance(120);
  EXPECT_EQ(fired, 1);  // only `other`
  // A call that has already run can no longer be cancelled, just like one cancelled before.
  EXPECT_FALSE(loop.cancel(other));
  EXPECT_EQ(loop.scheduledCount(), 0u);
}

// Delays beyond the clock's range are due at its end, never wrapped round into the past.
TEST(RunLoopTest, HugeDelaysNeverFallDue) {
  TestEnvironment env;
  RunLoop loop;
  int fired = 0;
  loop.performAfter(1e300, [&] { ++fired; });
  auto timer = loop.scheduleTimer(1e18, true, [&] { ++fired; });
  loop.performAfter(1, [&] { ++fired; });
  loop.advance(3600);
  EXPECT_EQ(fired, 1);
  // Both huge delays are still waiting. 1e18 s is far beyond a 64-bit count of nanoseconds, which
  // ends near 9.2e9 s, so a plain conversion could not hold it.
  EXPECT_EQ(loop.scheduledCount(), 2u);
  timer->invalidate();
}

TEST(RunLoopTest, RepeatingTimerStopsWhenInvalidated) {
  TestEnvironment env;
  RunLoop loop;
  int ticks = 0;
  auto timer = loop.scheduleTimer(0.3, true, [&] { ++ticks; });
  loop.advance(1.0);  // 0.3, 0.6, 0.9
  EXPECT_EQ(ticks, 3);
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  loop.advance(10);
  EXPECT_EQ(ticks, 3);

  // Invalidated from its own task, as the location wait does.
  int selfTicks = 0;
  std::shared_ptr<platform::Timer> self;
  // `self` must be captured by reference: it is still null when the lambda is made, and a copy
  // would stay null.
  self = loop.scheduleTimer(5, true, [&] {
    if (++selfTicks == 2) self->invalidate();
  });
  // Sixty seconds have room for twelve beats, but those at 5 s and 10 s are the only ones to run.
  loop.advance(60);
  EXPECT_EQ(selfTicks, 2);
  EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST(RunLoopTest, FireRunsNowAndKeepsTheSchedule) {
  TestEnvironment env;
  RunLoop loop;
  std::vector<double> at;
  auto start = env.clock().now();
  auto frames = loop.scheduleTimer(0.3, true, [&] { at.push_back(elapsed(env, start)); });
  frames->fire();  // a player shows its first frame at once
  // Slightly more than two periods, so that rounding in 0.3 cannot push the second beat past the
  // end.
  loop.advance(0.61);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0, 1e-9);
  EXPECT_NEAR(at[1], 0.3, 1e-6);
  EXPECT_NEAR(at[2], 0.6, 1e-6);

  int once = 0;
  auto single = loop.scheduleTimer(10, false, [&] { ++once; });
  // Firing a one-shot timer by hand uses it up, so passing its due time at 10 s does not run it
  // again.
  single->fire();
  EXPECT_FALSE(single->isValid());
  loop.advance(20);
  EXPECT_EQ(once, 1);
}

TEST(RunLoopTest, TimerThatFellBehindFiresOnceAndKeepsItsBeat) {
  TestEnvironment env;
  RunLoop loop;
  int ticks = 0;
  auto start = env.clock().now();
  std::vector<double> at;
  auto timer = loop.scheduleTimer(1, true, [&] {
    ++ticks;
    at.push_back(elapsed(env, start));
  });
  // Moves the clock without running the loop, unlike loop.advance, so ten beats fall due before
  // runPending gets to look.
  env.clock().advanceBy(10.5);  // the loop was blocked for 10.5 s
  loop.runPending();
  EXPECT_EQ(ticks, 1);
  loop.advance(0.5);  // the next beat is at 11, not a burst of missed ones
  EXPECT_EQ(ticks, 2);
  EXPECT_NEAR(at.back(), 11, 1e-6);
}

TEST(RunLoopTest, PostedTasksRunOnTheLoopThreadInOrder) {
  RunLoop loop;
  // Bound before the posters start, so that isMainThread refers to this thread. The tasks all run
  // here, which is why `seen` and `allOnLoopThread` need no lock.
  loop.bindToCurrentThread();
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> total{0};
  bool allOnLoopThread = true;
  auto loopThread = std::this_thread::get_id();
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i)
        loop.post([&, t, i] {
          seen[t].push_back(i);
          allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread && loop.isMainThread();
          ++total;
        });
    });
  for (auto& p : posters) p.join();
  ASSERT_TRUE(loop.runUntil([&] { return total == kThreads * kPerThread; }, 30));
  EXPECT_TRUE(allOnLoopThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
    // Order is checked for each poster separately; tasks of different threads may interleave in
    // any way.
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(RunLoopTest, ThrowingTaskLeavesTheRestQueued) {
  RunLoop loop;
  std::vector<int> ran;
  loop.post([&] { ran.push_back(1); });
  loop.post([] { throw std::runtime_error("boom"); });
  loop.post([&] { ran.push_back(3); });
  // The exception leaves runPending after the first task. The throwing task is used up by then, or
  // runUntilIdle below would throw again, while the third stays queued.
  EXPECT_THROW(loop.runPending(), std::runtime_error);
  EXPECT_EQ(ran, std::vector<int>{1});
  loop.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST(RunLoopTest, RunOnItsOwnThreadWithTheSystemClock) {
  RunLoop loop;
  std::atomic<bool> delayedRan{false};
  std::thread::id runner;
  std::thread thread([&] {
    // Set before run(), on the same thread that later reads it inside the task.
    runner = std::this_thread::get_id();
    loop.run();
  });
  std::atomic<bool> onRunner{false};
  // Scheduled from the test's thread, whether or not the other has entered run() yet. Since stop()
  // is called from inside a task, it cannot come before the loop is running.
  loop.performAfter(0.05, [&] {
    onRunner = std::this_thread::get_id() == runner && loop.isMainThread();
    delayedRan = true;
    loop.stop();
  });
  thread.join();  // returns once the delayed call has stopped the loop
  EXPECT_TRUE(delayedRan);
  EXPECT_TRUE(onRunner);
}

}  // namespace
