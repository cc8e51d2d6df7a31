#pragma once
// Network reachability: whether a Wi-Fi (local network) link is up. The host has no Wi-Fi
// radio to ask, so any running non-loopback interface counts; tests set the answer.

#include <optional>

namespace platform {

class Reachability {
 public:
  static bool isWiFiAvailable();
  // A fixed answer in place of the probe; nothing restores the probe.
  static void setWiFiAvailableOverride(std::optional<bool> available);
};

}  // namespace platform
