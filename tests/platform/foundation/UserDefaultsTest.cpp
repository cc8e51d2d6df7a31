/*
 * Checks a key-value store kept as one JSON file in the preferences folder, through restarts,
 * failing disks, damaged files and concurrent saves. Setters change the values in memory and mark
 * them unsaved; synchronize, or an autosave on the main run loop after a delay, writes a temp file
 * and renames it over the store. Tests inject faults through the file system handed to the
 * environment. They check the disk by reading the file or by opening a second UserDefaults on the
 * same path, which sees only what was saved.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::UserDefaults;
using tavemo::test::FaultyFileSystem;
using tavemo::test::readFile;
using tavemo::test::TestEnvironment;
using tavemo::test::writeFile;
using Op = FaultyFileSystem::Op;

fs::path preferencesFile(const TestEnvironment& env) { return env.folders().preferences / "tavemo.defaults.json"; }

// Files in the preferences folder other than the store itself (temp files, set-aside copies).
std::set<std::string> strays(const TestEnvironment& env) {
  // A set is sorted, so comparisons do not depend on the order in which the directory lists its
  // entries.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(env.folders().preferences))
    if (entry.path().filename() != "tavemo.defaults.json") names.insert(entry.path().filename().string());
  return names;
}

TEST(UserDefaults, TypedValuesSurviveARestartInAPrivateFile) {
  TestEnvironment env;
  auto when = std::chrono::system_clock::from_time_t(1766253921);
  auto d = UserDefaults::standard();
  d->setString("1234", "ridcounter");
  d->setBool(true, "vote");
  d->setInteger(0, "webkitCacheModelPreferenceKey");
  d->setDate(when, "appUpdateDate");
  d->setString("gone", "temp");
  d->removeObjectForKey("temp");
  ASSERT_TRUE(d->synchronize());
  EXPECT_FALSE(d->hasUnsavedChanges());
  struct stat st {};
  ASSERT_EQ(::stat(preferencesFile(env).c_str(), &st), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The handle is dropped and the environment restarted so that the values below come from the
  // file and not from memory.
  d.reset();
  env.restart();
  d = UserDefaults::standard();
  EXPECT_EQ(d->stringForKey("ridcounter"), "1234");
  // A number stored as text can be read as an integer too.
  EXPECT_EQ(d->integerForKey("ridcounter"), 1234);
  EXPECT_TRUE(d->boolForKey("vote"));
  EXPECT_EQ(d->integerForKey("webkitCacheModelPreferenceKey"), 0);
  // A stored 0 is a value, while a missing key gives none; objectForKey tells the two apart.
  ASSERT_TRUE(d->objectForKey("webkitCacheModelPreferenceKey").has_value());
  EXPECT_EQ(d->dateForKey("appUpdateDate"), when);
  EXPECT_FALSE(d->objectForKey("temp").has_value());
  EXPECT_FALSE(d->stringForKey("absent").has_value());
  EXPECT_FALSE(d->boolForKey("absent"));
  EXPECT_TRUE(strays(env).empty());
}

// Each failing step of a synchronisation leaves the old file as it was and no temp file.
TEST(UserDefaults, AFailedSynchronisationKeepsTheOldFileWhateverStepFails) {
  struct Case {
    const char* name;
    FaultyFileSystem::Fault fault;
  };
  // The first four steps work on a temp file, whose name has more after the store's name, hence
  // the star at the end of their patterns. The rename is matched by the store's own name, which
  // ends the pattern.
  const Case cases[] = {
      {"open", {.op = Op::Open, .pattern = "*tavemo.defaults.json*"}},
      {"full disk", {.op = Op::Write, .pattern = "*tavemo.defaults.json*", .error = std::errc::no_space_on_device, .bytes = 5}},
      {"fsync", {.op = Op::Sync, .pattern = "*tavemo.defaults.json*"}},
      {"close", {.op = Op::Close, .pattern = "*tavemo.defaults.json*"}},
      {"rename", {.op = Op::Rename, .pattern = "*tavemo.defaults.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file system and environment, so neither a fault nor a file carries
    // over to the next.
    auto files = std::make_shared<FaultyFileSystem>();
    TestEnvironment env({.fileSystem = files});
    auto d = UserDefaults::standard();
    d->setString("1", "kept");
    // This first save has to succeed: it makes the old file that the failing one must leave alone.
    ASSERT_TRUE(d->synchronize());
    std::string before = readFile(preferencesFile(env));

    files->inject(c.fault);
    d->setString("2", "kept");
    EXPECT_FALSE(d->synchronize());
    // The new value stays in memory and marked as unsaved. That is why the synchronisation further
    // down succeeds without setting it again.
    EXPECT_TRUE(d->hasUnsavedChanges());
    EXPECT_EQ(readFile(preferencesFile(env)), before);
    // The message is evaluated only if the check fails, that is when the set has a first element
    // to dereference.
    EXPECT_TRUE(strays(env).empty()) << *strays(env).begin();
    EXPECT_EQ(UserDefaults(preferencesFile(env)).stringForKey("kept"), "1");

    // Once the disk works again the change goes through.
    files->clear();
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(UserDefaults(preferencesFile(env)).stringForKey("kept"), "2");
  }

  // A folder that cannot be written fails the same way, for real.
  TestEnvironment env;
  // No directory can be created under /proc, not even by root, so this fails without an injected
  // fault.
  UserDefaults nowhere("/proc/tavemo-no-such-dir/prefs.json");
  nowhere.setString("x", "y");
  EXPECT_FALSE(nowhere.synchronize());
}

TEST(UserDefaults, UnreadableFilesAreSetAsideUnderNamesOfTheirOwnAndNeverOverwritten) {
  auto files = std::make_shared<FaultyFileSystem>();
  TestEnvironment env({.fileSystem = files});
  auto file = preferencesFile(env);
  const std::string good = "{\"uid\": \"42\", \"email\": \"me@example.com\"}";
  // In turn: broken text, valid JSON that is not an object, a good file whose read falls short, a
  // file over the size limit, and arrays nested 1000 deep.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"{not json", ""},
      {"[1, 2]", ""},
      {good, "short read"},
      {std::string(platform::kSmallFileLimit + 1, ' ') + "{}", ""},
      {"{\"uid\": \"42\", \"deep\": " + std::string(1000, '[') + std::string(1000, ']') + "}", ""},
  };
  for (const auto& [text, fault] : bad) {
    SCOPED_TRACE(text.substr(0, 20) + " " + fault);
    writeFile(file, text);
    // With times = 1 the fault is used up by this file, and the next ones are read normally.
    if (!fault.empty()) files->inject({.op = Op::ShortRead, .pattern = "*tavemo.defaults.json", .times = 1, .bytes = 10});
    // Opening alone sets the file aside: it is gone right after the constructor, without any
    // synchronisation.
    UserDefaults d(file);
    EXPECT_FALSE(d.objectForKey("uid").has_value());
    EXPECT_FALSE(fs::exists(file));
  }
  // Every copy is kept, each with what it held.
  EXPECT_EQ(strays(env), (std::set<std::string>{"tavemo.defaults.json.corrupt", "tavemo.defaults.json.corrupt.1",
                                                 "tavemo.defaults.json.corrupt.2", "tavemo.defaults.json.corrupt.3",
                                                 "tavemo.defaults.json.corrupt.4"}));
  EXPECT_EQ(readFile(file.string() + ".corrupt"), "{not json");
  // Numbers are added from the second copy on, so ".corrupt.2" is the third case. Its file was
  // intact and only the read fell short; the copy holds the full text, not just the bytes that
  // were read.
  EXPECT_EQ(readFile(file.string() + ".corrupt.2"), good);
}

TEST(UserDefaults, AStrayByteCostsOnlyItsTextAndOutOfRangeNumbersStayDefined) {
  TestEnvironment env;
  auto file = preferencesFile(env);
  // The literal is split after \xff because B is a hex digit and would otherwise be taken into the
  // escape. The byte 0xFF occurs nowhere in valid UTF-8.
  writeFile(file,
            "{\"uid\": \"42\", \"name\": \"A\xff" "B\", \"email\": \"me@example.com\","
            " \"appUpdateDate\": {\"date\": 1e300}, \"soon\": {\"date\": 1767225600.5},"
            " \"big\": 1e300, \"small\": -1e300}");
  auto d = UserDefaults::standard();
  EXPECT_EQ(d->stringForKey("uid"), "42");
  EXPECT_EQ(d->stringForKey("email"), "me@example.com");
  // The bad byte is replaced by U+FFFD, in UTF-8 the bytes EF BF BD, and the letters around it
  // stay.
  EXPECT_EQ(d->stringForKey("name"), "A\xEF\xBF\xBD" "B");
  // A date the clock cannot hold is no date; the others are read as they are.
  EXPECT_FALSE(d->objectForKey("appUpdateDate").has_value());
  // The fraction of the seconds is kept: .5 becomes 500 milliseconds.
  EXPECT_EQ(d->dateForKey("soon"), std::chrono::system_clock::from_time_t(1767225600) + std::chrono::milliseconds(500));
  // Numbers outside the 64-bit range are held to its ends. Converting 1e300 directly would be
  // undefined behaviour in C++.
  EXPECT_EQ(d->integerForKey("big"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(d->integerForKey("small"), std::numeric_limits<std::int64_t>::min());
  // The original bytes are kept aside; the readable keys go back to the disk.
  EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
  // Nothing has been set yet, but the store counts as unsaved because its file was moved aside;
  // saving now writes the repaired values back.
  EXPECT_TRUE(d->hasUnsavedChanges());
  ASSERT_TRUE(d->synchronize());
  EXPECT_EQ(UserDefaults(file).stringForKey("uid"), "42");
}

TEST(UserDefaults, ChangesReachTheDiskShortlyAfterInOneWrite) {
  auto files = std::make_shared<FaultyFileSystem>();
  TestEnvironment env({.fileSystem = files});
  auto d = UserDefaults::standard();
  for (int i = 0; i < 50; ++i) d->setInteger(i, "ridcounter");
  d->setString("me@example.com", "email");
  EXPECT_FALSE(fs::exists(preferencesFile(env)));
  // The run loop's time is moved by hand. The 51 changes above share one autosave, so a single
  // rename is counted and the file holds the last integer, 49.
  platform::RunLoop::main().advance(UserDefaults::kAutosaveDelay);
  EXPECT_FALSE(d->hasUnsavedChanges());
  EXPECT_EQ(files->calls(Op::Rename, "*tavemo.defaults.json"), 1);
  EXPECT_EQ(UserDefaults(preferencesFile(env)).integerForKey("ridcounter"), 49);

  // A failed autosave leaves the change unsaved; the next change schedules another.
  files->inject({.op = Op::Rename, .pattern = "*tavemo.defaults.json", .times = 1});
  d->setString("other@example.com", "email");
  platform::RunLoop::main().advance(UserDefaults::kAutosaveDelay);
  EXPECT_TRUE(d->hasUnsavedChanges());
  d->setString("third@example.com", "email");
  platform::RunLoop::main().advance(UserDefaults::kAutosaveDelay);
  EXPECT_FALSE(d->hasUnsavedChanges());
  EXPECT_EQ(UserDefaults(preferencesFile(env)).stringForKey("email"), "third@example.com");
}

TEST(UserDefaults, ConcurrentSynchronisationsLoseNoKeyAndShareNoTempFile) {
  auto files = std::make_shared<FaultyFileSystem>();
  // Two thousand real syncs take a quarter of a minute on a slow disk; the order of the
  // writes, not their durability, is what this test is about.
  files->setSyncsReachTheDisk(false);
  TestEnvironment env({.fileSystem = files});
  auto d = UserDefaults::standard();
  constexpr int kRounds = 1000;
  std::atomic<int> failures{0}, stale{0};
  // Each thread counts its own key up; once its synchronisation answered, the file holds
  // that count or a later one, whatever the other thread wrote meanwhile.
  auto writer = [&](const std::string& key) {
    for (int i = 1; i <= kRounds; ++i) {
      d->setInteger(i, key);
      if (!d->synchronize()) ++failures;
      else if (UserDefaults(preferencesFile(env)).integerForKey(key) < i) ++stale;
    }
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(stale, 0);
  // Both threads save the same file with all keys in it. If an older state were written over a
  // newer one, one of the two keys would end below 1000.
  UserDefaults reread(preferencesFile(env));
  EXPECT_EQ(reread.integerForKey("a"), kRounds);
  EXPECT_EQ(reread.integerForKey("b"), kRounds);
  auto temps = files->paths(Op::Open);
  // The set drops repeated paths, so equal sizes mean that no path was opened twice and no two
  // saves wrote to the same temp file.
  EXPECT_EQ(std::set<std::string>(temps.begin(), temps.end()).size(), temps.size());
  EXPECT_TRUE(strays(env).empty());
}

}  // namespace
