#pragma once
// Registers the device's push token with the server ("tavemo.device.register"): one signed
// request, fired and forgotten.

#include <cstdint>
#include <string>
#include <vector>

#include "net/DeviceRegistration.h"

namespace tavemo {

class PushTokenRegistration {
 public:
  // The device's values for a token as the push service hands it over, with the signed-in
  // account (and its stored access secret) when there is one.
  static DeviceRegistration registrationFor(const std::vector<std::uint8_t>& token);
  // Builds the signed URL and fetches it with one synchronous GET on the calling thread;
  // the answer is ignored and failures are silent.
  static void send(const std::vector<std::uint8_t>& token);
};

}  // namespace tavemo
