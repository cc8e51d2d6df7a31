/*
 * Checks how notifications travel from a post to the observers registered under the same name.
 * post() calls them before it returns, on the posting thread, while postOnMainThread() leaves
 * delivery to the main run loop. The observation returned by addObserver keeps the registration
 * alive, so each test holds it for as long as it expects calls. Most of the cases concern
 * observers that end before or during a post.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace {

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenterTest, DeliversNameObjectAndUserInfoToEveryObserverOfTheName) {
  NotificationCenter center;
  std::vector<std::string> got;
  auto first = center.addObserver("loadedItemPic", [&](const Notification& n) {
    const std::string* path = n.info<std::string>("filepath");
    // The assertion leaves only this callback, before the null pointer could be dereferenced.
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(n.info<int>("filepath"), nullptr);  // wrong type reads as nothing
    EXPECT_EQ(n.info<std::string>("missing"), nullptr);
    got.push_back("first:" + *path);
  });
  auto second = center.addObserver("loadedItemPic", [&](const Notification& n) {
    // The cast matches the exact stored type, so the sender is posted as a std::string; a bare
    // literal would be held as const char* and give "?".
    const auto* object = std::any_cast<std::string>(&n.object);
    got.push_back("second:" + (object ? *object : std::string("?")));
  });
  auto other = center.addObserver("closeScene", [&](const Notification&) { got.push_back("other"); });

  center.post("loadedItemPic", std::string("sender"), {{"filepath", std::string("/p/1_320.jpg")}});
  EXPECT_EQ(got, (std::vector<std::string>{"first:/p/1_320.jpg", "second:sender"}));
  EXPECT_EQ(center.observerCount("loadedItemPic"), 2u);
  EXPECT_EQ(center.postedNames(), std::vector<std::string>{"loadedItemPic"});
}

TEST(NotificationCenterTest, RemovedOrDroppedObservationsStopDelivery) {
  NotificationCenter center;
  int a = 0, b = 0, c = 0;
  auto kept = center.addObserver("refreshIconNum", [&](const Notification&) { ++a; });
  auto removed = center.addObserver("refreshIconNum", [&](const Notification&) { ++b; });
  {
    auto dropped = center.addObserver("refreshIconNum", [&](const Notification&) { ++c; });
    // This post reaches all three observers. After the scope ends and remove() is called, the next
    // one reaches only the first, hence the counts 2, 1 and 1.
    center.post("refreshIconNum");
  }
  removed->remove();
  removed->remove();  // twice is harmless
  center.post("refreshIconNum");
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(center.observerCount("refreshIconNum"), 1u);
}

TEST(NotificationCenterTest, OwnerThatWentAwayIsNotCalled) {
  struct Screen {
    int calls = 0;
  };
  NotificationCenter center;
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> seen = screen;
  // This form is tied to an owner and hands it to the callback. It must not keep the owner alive,
  // as the expired weak pointer shows at the end.
  auto observation = center.addObserver<Screen>(screen, "closeScene", [](Screen& s, const Notification&) { ++s.calls; });
  center.post("closeScene");
  EXPECT_EQ(screen->calls, 1);
  screen.reset();
  center.post("closeScene");  // must not touch the destroyed screen
  EXPECT_TRUE(seen.expired());
}

TEST(NotificationCenterTest, ObserverRemovedDuringAPostIsSkipped) {
  NotificationCenter center;
  int later = 0;
  std::shared_ptr<platform::Observation> second;
  // The first callback drops the second observation while the post is under way, so the center has
  // to check each observer just before calling it.
  auto first = center.addObserver("flipToLoginViewController", [&](const Notification&) { second.reset(); });
  second = center.addObserver("flipToLoginViewController", [&](const Notification&) { ++later; });
  center.post("flipToLoginViewController");
  EXPECT_EQ(later, 0);
}

TEST(NotificationCenterTest, DeliversOnThePostingThreadOrOnTheMainLoop) {
  NotificationCenter center;
  std::thread::id deliveredOn;
  auto observation = center.addObserver("kxscenesendmsg", [&](const Notification&) {
    deliveredOn = std::this_thread::get_id();
  });
  std::thread::id poster;
  std::thread thread([&] {
    poster = std::this_thread::get_id();
    center.post("kxscenesendmsg");
  });
  thread.join();
  // Read after join(), so both ids are complete without a lock.
  EXPECT_EQ(deliveredOn, poster);

  // A default id belongs to no thread and so marks "not delivered yet".
  deliveredOn = {};
  std::thread([&] { center.postOnMainThread("kxscenesendmsg"); }).join();
  EXPECT_EQ(deliveredOn, std::thread::id());  // not yet: waits for the main loop
  auto& main = platform::RunLoop::main();
  // The test's thread acts as the main thread: the waiting notification is delivered only while it
  // runs the loop.
  ASSERT_TRUE(main.runUntil([&] { return deliveredOn != std::thread::id(); }, 10));
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

}  // namespace
