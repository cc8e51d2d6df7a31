/*
 * Checks that the global accessors (clock, folders, run loop, analytics, notification center, user
 * defaults, reachability) answer from the environment installed last. Creating a TestEnvironment
 * installs one, and its end brings back the one before, so scopes must nest. The second test
 * covers objects an environment makes on demand, one per type, and the order in which a restart or
 * the end of the environment drops them.
 */
#include "platform/foundation/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::Environment;
using tavemo::test::TestEnvironment;

TEST(EnvironmentTest, TheGlobalsAnswerFromTheInstalledEnvironmentAndComeBackAfterIt) {
  Environment& outside = Environment::current();
  // Kept as a pointer so that the same loop can be recognised inside the inner scope and after it.
  platform::RunLoop* outerLoop = nullptr;
  {
    TestEnvironment env;
    EXPECT_EQ(&Environment::current(), &env.environment());
    EXPECT_NE(&Environment::current(), &outside);
    EXPECT_TRUE(platform::Clock::current()->isManual());
    EXPECT_EQ(platform::AppFolders::current().root, env.root());
    EXPECT_EQ(&platform::RunLoop::main(), &env.environment().runLoop());
    EXPECT_EQ(&platform::Analytics::shared(), &env.environment().analytics());
    EXPECT_EQ(&platform::NotificationCenter::defaultCenter(), &env.environment().notificationCenter());
    EXPECT_EQ(platform::UserDefaults::standard()->file().parent_path(), env.folders().preferences);
    platform::Analytics::shared().logEvent("outer");
    platform::Reachability::setWiFiAvailableOverride(false);
    outerLoop = &platform::RunLoop::main();
    {
      // A nested scope is a second installation: nothing of the outer one shows through.
      TestEnvironment inner({.systemClock = true});
      EXPECT_FALSE(platform::Clock::current()->isManual());
      EXPECT_NE(platform::AppFolders::current().root, env.root());
      EXPECT_NE(&platform::RunLoop::main(), outerLoop);
      EXPECT_TRUE(platform::Analytics::shared().records().empty());
      platform::Reachability::setWiFiAvailableOverride(true);
      EXPECT_TRUE(platform::Reachability::isWiFiAvailable());
    }
    EXPECT_EQ(&platform::RunLoop::main(), outerLoop);
    EXPECT_EQ(platform::Analytics::shared().events("outer").size(), 1u);
    // The override is part of the environment: the inner true ended with its scope and the outer
    // false applies again.
    EXPECT_FALSE(platform::Reachability::isWiFiAvailable());
  }
  EXPECT_EQ(&Environment::current(), &outside);
}

// Records the order in which objects go away; the later ones ask for a new object while
// they are dropped, as a destructor that logs or saves would.
std::vector<std::string>* gDropped = nullptr;
// Created only from the destructor of Object<2>, so its entry proves that objects made during the
// drop are dropped too.
struct Made {
  ~Made() { gDropped->push_back("made while dropping"); }
};
// Each N is a type of its own, so Object<1> and Object<2> are held separately by an environment.
template <int N>
struct Object {
  ~Object() {
    gDropped->push_back("object " + std::to_string(N));
    if (N == 2) Environment::current().object<Made>();
  }
};

TEST(EnvironmentTest, ObjectsAreOnePerTypeAndDroppedNewestFirstWithWhatTheyMakeOnTheWay) {
  std::vector<std::string> dropped;
  gDropped = &dropped;
  {
    TestEnvironment env;
    auto first = env.environment().object<Object<1>>();
    EXPECT_EQ(env.environment().object<Object<1>>(), first);
    // Unlike object(), find() creates nothing: it returns null until the type has been made.
    EXPECT_EQ(env.environment().find<Object<2>>(), nullptr);
    env.environment().object<Object<2>>();
    // The test's own reference must go first, or Object<1> would survive the restart and be
    // missing from the list.
    first.reset();
    env.restart();
    // Object<2> is the newest and goes first, making a Made on its way; Object<1> follows, and
    // Made goes last although it is younger.
    EXPECT_EQ(dropped, (std::vector<std::string>{"object 2", "object 1", "made while dropping"}));
    EXPECT_EQ(env.environment().find<Made>(), nullptr);
    // After a restart the next use makes a fresh one, dropped with the environment.
    env.environment().object<Object<1>>();
    dropped.clear();
  }
  EXPECT_EQ(dropped, (std::vector<std::string>{"object 1"}));
  // The list is local to this test, so the global pointer must not outlive it.
  gDropped = nullptr;
}

}  // namespace
