#pragma once
// Registration of the device's push token with the server ("tavemo.device.register").

#include <string>
#include <utility>
#include <vector>

namespace tavemo {

class DeviceRegistration {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;

  // The token's text form ("<0a1b2c3d …>") with every "<", ">" and space taken out.
  static std::string cleanToken(const std::string& description);

  // The request's parameters for a cleaned token, in the server's order: app name and
  // version, device id, token, escaped device name and model, system version, and which
  // push types are enabled.
  static Parameters parameters(const std::string& token);

  // STUB until the signed request is wired in: sends nothing, only keeps the tokens it was
  // handed so the application object's part can be seen. The real call is one synchronous
  // signed GET whose answer is ignored.
  static void send(const std::string& token);
  static std::vector<std::string> sentTokens();
  static void resetForTesting();
};

}  // namespace tavemo
