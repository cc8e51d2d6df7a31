#pragma once
// The push-registration request "tavemo.device.register" built from the device's values.

#include <string>

#include "net/HiRequest.h"

namespace tavemo {

struct DeviceRegistration {
  std::string appName;        // "CFBundleDisplayName"
  std::string appVersion;     // "CFBundleVersion"
  std::string deviceUid;      // the device's unique identifier
  std::string deviceToken;    // the token's textual form, e.g. "<0a1b2c3d 4e5f...>"
  std::string deviceName;     // the user-given name, escaped for sending
  std::string deviceModel;    // escaped for sending
  std::string deviceVersion;  // sent as it is
  int enabledPushTypes = 0;   // bit mask: badge 1, sound 2, alert 4
  std::string uid = "0";      // the signed-in account, or "0"
  std::string usecret = "0";  // its access secret, or "0"
};

// The token text without "<", ">" and spaces.
std::string deviceTokenText(const std::string& textualForm);

// The eleven parameters in their order, signed with the user when there is one, one-time
// URL built: fetch url() with one synchronous GET.
HiRequest makeDeviceRegisterRequest(const DeviceRegistration& device);
HiRequest makeDeviceRegisterRequest(const DeviceRegistration& device, const Settings& settings);

}  // namespace tavemo
