#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using platform::UserDefaults;

TEST(UserDefaults, TypedValuesSurviveReopen) {
  tavemo::test::TestEnvironment env;
  auto when = std::chrono::system_clock::from_time_t(1766253921);
  {
    auto d = UserDefaults::standard();
    d->setString("1234", "ridcounter");
    d->setBool(true, "vote");
    d->setInteger(0, "webkitCacheModelPreferenceKey");
    d->setDate(when, "appUpdateDate");
    d->setString("gone", "temp");
    d->removeObjectForKey("temp");
    ASSERT_TRUE(d->synchronize());
  }
  auto d = UserDefaults::standard();
  EXPECT_EQ(d->stringForKey("ridcounter"), "1234");
  EXPECT_EQ(d->integerForKey("ridcounter"), 1234);
  EXPECT_TRUE(d->boolForKey("vote"));
  EXPECT_EQ(d->integerForKey("webkitCacheModelPreferenceKey"), 0);
  ASSERT_TRUE(d->objectForKey("webkitCacheModelPreferenceKey").has_value());
  EXPECT_EQ(d->dateForKey("appUpdateDate"), when);
  EXPECT_FALSE(d->objectForKey("temp").has_value());
  EXPECT_FALSE(d->stringForKey("absent").has_value());
  EXPECT_FALSE(d->boolForKey("absent"));
}

TEST(UserDefaults, SynchronizeReportsFailureAndKeepsOldFile) {
  tavemo::test::TestEnvironment env;
  auto d = UserDefaults::standard();
  d->setString("1", "kept");
  ASSERT_TRUE(d->synchronize());
  d->setString("2", "kept");
  d->setFailWritesForTesting(true);
  EXPECT_FALSE(d->synchronize());
  d->setFailWritesForTesting(false);
  UserDefaults reread(d->file());
  EXPECT_EQ(reread.stringForKey("kept"), "1");

  // A folder that cannot be written fails the same way, for real.
  UserDefaults nowhere("/proc/tavemo-no-such-dir/prefs.json");
  nowhere.setString("x", "y");
  EXPECT_FALSE(nowhere.synchronize());
}

TEST(UserDefaults, CorruptFileStartsEmptyAndIsKeptAside) {
  tavemo::test::TestEnvironment env;
  auto file = env.folders().preferences / "tavemo.defaults.json";
  tavemo::test::writeFile(file, "{not json");
  UserDefaults d(file);
  EXPECT_FALSE(d.objectForKey("anything").has_value());
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
  d.setString("v", "k");
  EXPECT_TRUE(d.synchronize());
}
