/*
 * Checks where the device description comes from: built-in defaults, overridden by device.json in
 * the installation's root, plus an identifier kept in the device-id file beside it. Unusable
 * content in either file is replaced by a default or a new identifier. DeviceInfo::current()
 * answers for the newest TestEnvironment, so the tests write their files after creating it and
 * before the first call. The last test fixes the Wi-Fi answer in the same kind of environment.
 */
#include "platform/foundation/DeviceInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "platform/foundation/Reachability.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::DeviceInfo;
using tavemo::test::readFile;
using tavemo::test::TestEnvironment;
using tavemo::test::writeFile;

TEST(DeviceInfoTest, DefaultsAndAnIdentifierStableForTheInstallation) {
  TestEnvironment app;
  DeviceInfo info = DeviceInfo::current();
  EXPECT_FALSE(info.displayName.empty());
  EXPECT_FALSE(info.bundleVersion.empty());
  EXPECT_FALSE(info.model.empty());
  EXPECT_FALSE(info.name.empty());
  EXPECT_GT(info.systemVersionNumber(), 0);
  EXPECT_EQ(info.screenScale, 1);
  // This is the form of a random (version 4) UUID in capitals: the third group starts with the
  // version digit 4, the fourth with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(info.uniqueIdentifier,
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << info.uniqueIdentifier;

  // A restart reads the same identifier back; another installation gets its own.
  app.restart();
  EXPECT_EQ(DeviceInfo::load(app.folders()).uniqueIdentifier, info.uniqueIdentifier);
  EXPECT_EQ(DeviceInfo::current().uniqueIdentifier, info.uniqueIdentifier);
  // The second environment is installed over the first, so current() now answers for it although
  // app is still alive.
  TestEnvironment other;
  EXPECT_NE(DeviceInfo::current().uniqueIdentifier, info.uniqueIdentifier);
}

TEST(DeviceInfoTest, SettingsFileOverridesTheDefaults) {
  TestEnvironment app;
  writeFile(app.root() / "device.json",
            R"({"CFBundleDisplayName": "养生", "CFBundleVersion": "2.1.0", "model": "Test Phone",
                "systemVersion": "4.3.1", "name": "小明的手机", "scale": 2})");
  DeviceInfo info = DeviceInfo::current();
  EXPECT_EQ(info.displayName, "养生");
  EXPECT_EQ(info.bundleVersion, "2.1.0");
  EXPECT_EQ(info.model, "Test Phone");
  EXPECT_EQ(info.systemVersion, "4.3.1");
  // Only the first two parts count: "4.3.1" becomes 4.3.
  EXPECT_DOUBLE_EQ(info.systemVersionNumber(), 4.3);
  EXPECT_EQ(info.name, "小明的手机");
  EXPECT_TRUE(info.isDoubleDensity());
}

TEST(DeviceInfoTest, BadSettingsAndABadIdentifierFileFallBackSafely) {
  struct Case {
    const char* settings;
    double scale;
  };
  // An unsupported scale such as 3 or 1.5 falls back to 1, while the text "2" is accepted as the
  // number 2. A model that is not text is ignored, leaving the default.
  for (const Case& c : {Case{"not json {", 1}, Case{R"({"scale": 3})", 1}, Case{R"({"scale": "2"})", 2},
                        Case{R"({"model": 7, "scale": 1.5})", 1}}) {
    TestEnvironment app;
    writeFile(app.root() / "device.json", c.settings);
    writeFile(app.root() / "device-id", "../../etc\n");
    DeviceInfo info = DeviceInfo::current();
    EXPECT_EQ(info.screenScale, c.scale) << c.settings;
    EXPECT_FALSE(info.model.empty()) << c.settings;
    // The unusable identifier was replaced, and the replacement is what the file now holds.
    EXPECT_NE(info.uniqueIdentifier, "../../etc");
    // The newline ends the line in the file and is not part of the identifier.
    EXPECT_EQ(readFile(app.root() / "device-id"), info.uniqueIdentifier + "\n");
  }
}

TEST(DeviceInfoTest, TheIdentifierFileIsPrivateAndEndlessFilesAreNotRead) {
  TestEnvironment app;
  // A settings file that never ends (a device, a runaway file) is left aside like a bad one.
  std::filesystem::create_symlink("/dev/zero", app.root() / "device.json");
  DeviceInfo info = DeviceInfo::current();
  EXPECT_EQ(info.screenScale, 1);
  struct stat st {};
  // Asserted because st holds no usable values when stat fails.
  ASSERT_EQ(::stat((app.root() / "device-id").c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TestEnvironment other;
  std::filesystem::create_symlink("/dev/zero", other.root() / "device-id");
  // An endless identifier file must still lead to an identifier instead of a read that never
  // returns.
  EXPECT_FALSE(DeviceInfo::current().uniqueIdentifier.empty());
}

TEST(DeviceInfoTest, SetCurrentAppliesToTheCurrentFoldersOnly) {
  TestEnvironment app;
  DeviceInfo info = DeviceInfo::current();
  info.screenScale = 2;
  info.systemVersion = "5.0";
  DeviceInfo::setCurrent(info);
  EXPECT_TRUE(DeviceInfo::current().isDoubleDensity());
  EXPECT_DOUBLE_EQ(DeviceInfo::current().systemVersionNumber(), 5.0);
  // A new environment starts from its own folders, so the scale of 2 set above must not carry
  // over.
  TestEnvironment next;
  EXPECT_FALSE(DeviceInfo::current().isDoubleDensity());
}

TEST(ReachabilityTest, TestsCanFixTheAnswer) {
  TestEnvironment env;
  // Both answers are forced in turn, so the test cannot pass by chance on the host's real network
  // state.
  platform::Reachability::setWiFiAvailableOverride(false);
  EXPECT_FALSE(platform::Reachability::isWiFiAvailable());
  platform::Reachability::setWiFiAvailableOverride(true);
  EXPECT_TRUE(platform::Reachability::isWiFiAvailable());
}

}  // namespace
