/*
 * Checks how a filled-in DeviceRegistration becomes a register request. The tests start from one
 * sample device, change the fields they care about, build the request and read back its parameters
 * or URL. Parameters travel as a Base64 text of escaped key=value pairs, while the user's uid and
 * secret are looked for in the URL itself.
 */
#include <gtest/gtest.h>

#include "net/DeviceRegistration.h"
#include "protocol/Base64.h"
#include "tests/support/ClientSettings.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

Settings testSettings() { return test::offlineClientSettings("Linux,6.1"); }

// The values are picked to need work: the token has brackets and spaces, the name mixes Chinese
// with a space, and mask 7 sets all three push bits. No user is set, so a test that wants one adds
// it.
DeviceRegistration sampleDevice() {
  DeviceRegistration d;
  d.appName = "tavemo";
  d.appVersion = "1.2";
  d.deviceUid = "DEVICE-1";
  d.deviceToken = "<0a1b2c3d 4e5f6071 8293a4b5 c6d7e8f9 0a1b2c3d 4e5f6071 8293a4b5 c6d7e8f9>";
  d.deviceName = "小明的 电脑";
  d.deviceModel = "Linux x86_64";
  d.deviceVersion = "6.1";
  d.enabledPushTypes = 7;
  return d;
}

class DeviceRegistrationTest : public ::testing::Test {
 protected:
  test::TestEnvironment env;
};

TEST_F(DeviceRegistrationTest, SendsTheElevenParametersInOrder) {
  HiRequest r = makeDeviceRegisterRequest(sampleDevice(), testSettings());
  EXPECT_EQ(r.method(), "tavemo.device.register");
  // Compared as a vector, so a changed order fails just as a missing key does.
  EXPECT_EQ(r.parametersDict().allKeys(),
            (std::vector<std::string>{"task", "appname", "appversion", "deviceuid", "devicetoken", "devicename",
                                      "devicemodel", "deviceversion", "pushbadge", "pushalert", "pushsound"}));
  // Decoding shows both conversions: the token has lost its brackets and spaces, and the space in
  // the device name is %20, not a plus.
  EXPECT_EQ(base64Decode(r.parameters()),
            "task=register&appname=tavemo&appversion=1.2&deviceuid=DEVICE-1"
            "&devicetoken=0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9"
            "&devicename=%E5%B0%8F%E6%98%8E%E7%9A%84%20%E7%94%B5%E8%84%91&devicemodel=Linux%20x86_64"
            "&deviceversion=6.1&pushbadge=enabled&pushalert=enabled&pushsound=enabled");
  EXPECT_NE(r.requestTime(), "0");  // a one-time URL
  EXPECT_FALSE(r.url().empty());
  EXPECT_EQ(r.url().find("&uid="), std::string::npos);
}

// Bit 1 is the badge, 2 the sound and 4 the alert, which is not the order in which the parameters
// are sent. Mask 5 is 4 + 1, so alert and badge are enabled and sound is disabled.
TEST_F(DeviceRegistrationTest, PushFlagsFollowTheMask) {
  struct Case {
    int mask;
    const char* badge;
    const char* alert;
    const char* sound;
  } cases[] = {{0, "disabled", "disabled", "disabled"},
               {1, "enabled", "disabled", "disabled"},
               {2, "disabled", "disabled", "enabled"},
               {4, "disabled", "enabled", "disabled"},
               {5, "enabled", "enabled", "disabled"}};
  for (const auto& c : cases) {
    DeviceRegistration d = sampleDevice();
    d.enabledPushTypes = c.mask;
    HiRequest r = makeDeviceRegisterRequest(d, testSettings());
    EXPECT_EQ(*r.parametersDict().objectForKey("pushbadge"), c.badge) << c.mask;
    EXPECT_EQ(*r.parametersDict().objectForKey("pushalert"), c.alert) << c.mask;
    EXPECT_EQ(*r.parametersDict().objectForKey("pushsound"), c.sound) << c.mask;
  }
}

TEST_F(DeviceRegistrationTest, SignedWithTheUserWhenOneIsLoggedIn) {
  DeviceRegistration d = sampleDevice();
  d.uid = "42";
  d.usecret = "S3CRET";
  HiRequest r = makeDeviceRegisterRequest(d, testSettings());
  EXPECT_NE(r.url().find("&uid=42&usecret=S3CRET"), std::string::npos);
}

// A token that is already bare comes back unchanged, so cleaning it twice does no harm.
TEST(DeviceToken, LosesBracketsAndSpaces) {
  EXPECT_EQ(deviceTokenText("<ab12 cd34>"), "ab12cd34");
  EXPECT_EQ(deviceTokenText("ab12cd34"), "ab12cd34");
}

}  // namespace
}  // namespace tavemo
