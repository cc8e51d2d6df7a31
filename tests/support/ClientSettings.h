#pragma once
// Client settings that reach no server: a fixed endpoint where nothing answers (port 9), key,
// secret and device, so that the URLs a request signs with them are known in advance.

#include <string>

#include "net/Settings.h"

namespace tavemo::test {

inline constexpr const char* kOfflineAppKey = "brightoak";
inline constexpr const char* kOfflineAppSecret = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// On `client` ("model,system version").
inline Settings offlineClientSettings(const std::string& client) {
  Settings s;
  s.requestEndpoint = "http://127.0.0.1:9";
  s.appKey = kOfflineAppKey;
  s.appSecret = kOfflineAppSecret;
  s.deviceId = "DEVICE-1";
  s.client = client;
  return s;
}

}  // namespace tavemo::test
