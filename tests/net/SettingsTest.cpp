/*
 * Checks how the client settings are put together from the build defaults, the installation's own
 * settings.json and a further file named by the environment variable TAVEMO_SETTINGS.
 * Settings::load lets each file replace just the keys it holds, collects problems in an error text
 * and still returns usable settings. Settings::setCurrent then makes one set of values current for
 * the process and binds the shared HTTP client to its body limits. The tests write their files
 * below the environment's root folder and point the variable at them before loading.
 */
#include <gtest/gtest.h>


#include <cstdlib>

#include "net/Settings.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/http/HttpClient.h"
#include "protocol/BuildDefaults.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process. Clearing it before a test shuts out the caller's
  // environment, and clearing it afterwards keeps it from reaching the next test.
  void SetUp() override { ::unsetenv("TAVEMO_SETTINGS"); }
  void TearDown() override { ::unsetenv("TAVEMO_SETTINGS"); }
  test::TestEnvironment env;
};

TEST_F(SettingsTest, WithoutFilesTheBuildDefaultsApplyAndNothingIsWritten) {
  std::string error;
  Settings first = Settings::load(env.folders(), &error);
  EXPECT_EQ(error, "");
  // No secret of this installation's own, which no server would know.
  EXPECT_EQ(first.appSecret, BuildDefaults::appSecret());
  ASSERT_EQ(first.appSecret.size(), 32u);
  for (char c : first.appSecret) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
  EXPECT_FALSE(fs::exists(env.root() / "settings.json"));

  EXPECT_EQ(first.appKey, BuildDefaults::appKey());
  EXPECT_EQ(first.requestEndpoint, BuildDefaults::requestEndpoint());
  // Both hosts equal the endpoint because no file sets them. A file that changes requestEndpoint
  // alone does not move imageHost, as the next test shows.
  EXPECT_EQ(first.imageHost, first.requestEndpoint);
  EXPECT_EQ(first.mobileHost, first.requestEndpoint);
  platform::DeviceInfo device = platform::DeviceInfo::current();
  // These two values describe the running device and are not build defaults; client is the model
  // and the system version joined by a comma.
  EXPECT_EQ(first.deviceId, device.uniqueIdentifier);
  EXPECT_EQ(first.client, device.model + "," + device.systemVersion);
}

TEST_F(SettingsTest, TheNamedFileWinsOverTheOwnOne) {
  // Both files hold an appsecret but only this one a uuid. Merging goes key by key, so the named
  // file's secret wins while "MINE" stays.
  test::writeFile(env.root() / "settings.json", R"({"appsecret":"OWNSECRETOWNSECRETOWNSECRET12345","uuid":"MINE"})");
  fs::path shared = env.root() / "server" / "client-settings.json";
  test::writeFile(shared, R"({"requestEndpoint":"http://127.0.0.1:5555","appsecret":"SHAREDSECRETSHAREDSECRET1234567"})");
  ::setenv("TAVEMO_SETTINGS", shared.c_str(), 1);
  Settings s = Settings::load(env.folders());
  EXPECT_EQ(s.requestEndpoint, "http://127.0.0.1:5555");
  EXPECT_EQ(s.appSecret, "SHAREDSECRETSHAREDSECRET1234567");
  EXPECT_EQ(s.deviceId, "MINE");
  EXPECT_EQ(s.imageHost, BuildDefaults::requestEndpoint());  // not in either file: the default
}

TEST_F(SettingsTest, TheMakersPagesFollowThePageHostUnlessSetThemselves) {
  fs::path shared = env.root() / "client-settings.json";
  test::writeFile(shared, R"({"mobileHost":"http://127.0.0.1:5555","shareLink":"http://s.example/a"})");
  ::setenv("TAVEMO_SETTINGS", shared.c_str(), 1);
  Settings s = Settings::load(env.folders());
  // Home and review page are built from mobileHost by adding "/" and "/kx/review"; shareLink is
  // set in the file and is taken as it stands.
  EXPECT_EQ(s.homePageURL(), "http://127.0.0.1:5555/");
  EXPECT_EQ(s.reviewPageURL(), "http://127.0.0.1:5555/kx/review");
  EXPECT_EQ(s.shareLinkURL(), "http://s.example/a");
}

TEST_F(SettingsTest, AnUnreadableFileIsReportedAndLeftAsItIs) {
  fs::path file = env.root() / "settings.json";
  test::writeFile(file, "{not json");
  std::string error;
  Settings s = Settings::load(env.folders(), &error);
  EXPECT_NE(error.find("settings.json is not a JSON object"), std::string::npos) << error;
  EXPECT_EQ(test::readFile(file), "{not json");
  EXPECT_EQ(s.appKey, "brightoak");

  // A file named by the variable has to exist, so its absence is reported, unlike that of
  // settings.json. The damaged settings.json is still there, which is why the check searches the
  // text instead of comparing all of it.
  error.clear();
  ::setenv("TAVEMO_SETTINGS", (env.root() / "missing.json").c_str(), 1);
  Settings::load(env.folders(), &error);
  EXPECT_NE(error.find("no settings file"), std::string::npos) << error;
}

TEST_F(SettingsTest, CurrentIsLoadedOncePerFolder) {
  Settings a = Settings::current();
  EXPECT_EQ(Settings::current().appSecret, a.appSecret);
  Settings replaced = a;
  replaced.appKey = "otherkey";
  // What setCurrent stores is what later calls of current return, in place of the values loaded
  // first.
  Settings::setCurrent(replaced);
  EXPECT_EQ(Settings::current().appKey, "otherkey");
}

// A settings file is read with a bound: one that never ends (a device, a runaway file) is
// reported like an unreadable one instead of filling the memory.
TEST_F(SettingsTest, EndlessOrHugeFilesAreReportedNotRead) {
  fs::path own = env.root() / "settings.json";
  // Spaces before "{}" are valid JSON, so only the length can be the reason for refusing this
  // file. It is kSmallFileLimit + 1 spaces and 2 brackets, hence the + 3 below.
  test::writeFile(own, std::string(platform::kSmallFileLimit + 1, ' ') + "{}");
  ::setenv("TAVEMO_SETTINGS", "/dev/zero", 1);
  std::string error;
  Settings s = Settings::load(env.folders(), &error);
  // Both files fail in one load, and the error text has to name each of them.
  EXPECT_NE(error.find("cannot read " + own.string()), std::string::npos) << error;
  EXPECT_NE(error.find("cannot read /dev/zero"), std::string::npos) << error;
  EXPECT_EQ(s.appKey, "brightoak");
  EXPECT_EQ(fs::file_size(own), platform::kSmallFileLimit + 3);  // left as it was
}


// Only positive whole byte counts replace a default; the shared client then holds answers to them.
TEST_F(SettingsTest, BodyLimitsComeFromTheFileAndBindTheSharedClient) {
  fs::path shared = env.root() / "client-settings.json";
  // Only the 4 is taken: zero, a number written as text and a negative number leave their defaults
  // in place.
  test::writeFile(shared, R"({"jsonBodyLimit":4,"pictureBodyLimit":0,"pageBodyLimit":"5","documentBodyLimit":-3})");
  ::setenv("TAVEMO_SETTINGS", shared.c_str(), 1);
  Settings s = Settings::load(env.folders());
  const platform::http::BodyLimits defaults;
  EXPECT_EQ(s.bodyLimits.json, 4u);
  EXPECT_EQ(s.bodyLimits.picture, defaults.picture);
  EXPECT_EQ(s.bodyLimits.page, defaults.page);
  EXPECT_EQ(s.bodyLimits.document, defaults.document);

  test::LoopbackServer server;
  server.serve("/five", "12345", "application/json");
  server.start();
  // This has to come before the requests, since it carries the limits to the shared client. The
  // body has 5 bytes, one more than the JSON limit of 4, so a request without a body kind is
  // refused. The same body asked for as a picture falls under the default picture limit and
  // arrives.
  Settings::setCurrent(s);
  auto outcome = platform::http::HttpClient::shared().getSync(platform::http::Request(server.url("/five")));
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error->kind, platform::http::Error::Kind::Refused);
  outcome = platform::http::HttpClient::shared().getSync(
      platform::http::Request(server.url("/five"), platform::http::BodyKind::Picture));
  ASSERT_TRUE(outcome.ok()) << outcome.error->message;
  EXPECT_EQ(outcome.response.body, "12345");
}

}  // namespace
}  // namespace tavemo
