/*
 * Prepares the values that register a push token: the token's text form is stripped, then paired
 * with the device's details and enabled push types. Tokens handed to send go into one process-wide
 * list, which sentTokens copies out and resetForTesting empties, all three under the same mutex.
 */
#include "app/DeviceRegistration.h"

#include <mutex>

#include "net/UrlEscaping.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Application.h"

namespace tavemo {

namespace {
std::mutex gSentMutex;
// Returns a bare reference, so callers must hold gSentMutex for as long as they use it.
std::vector<std::string>& sent() {
  static std::vector<std::string> tokens;
  return tokens;
}

// types is a bit mask: with types 5, type 4 gives "enabled" and type 2 gives "disabled".
std::string enabled(int types, int type) { return (types & type) ? "enabled" : "disabled"; }
}  // namespace

// "<0a1b 2c3d>" becomes "0a1b2c3d"; an empty description gives an empty token.
std::string DeviceRegistration::cleanToken(const std::string& description) {
  std::string token;
  for (char c : description)
    if (c != '<' && c != '>' && c != ' ') token += c;
  return token;
}

DeviceRegistration::Parameters DeviceRegistration::parameters(const std::string& token) {
  using platform::ui::Application;
  auto device = platform::DeviceInfo::current();
  int types = Application::shared().enabledRemoteNotificationTypes();
  // Only the device name and model are escaped here; the other values go in as they are.
  return {
      {"task", "register"},
      {"appname", device.displayName},
      {"appversion", device.bundleVersion},
      {"deviceuid", device.uniqueIdentifier},
      {"devicetoken", token},
      {"devicename", percentEscape(device.name)},
      {"devicemodel", percentEscape(device.model)},
      {"deviceversion", device.systemVersion},
      {"pushbadge", enabled(types, platform::ui::RemoteNotificationTypeBadge)},
      {"pushalert", enabled(types, platform::ui::RemoteNotificationTypeAlert)},
      {"pushsound", enabled(types, platform::ui::RemoteNotificationTypeSound)},
  };
}

// STUB: nothing is sent yet.
void DeviceRegistration::send(const std::string& token) {
  std::lock_guard<std::mutex> lock(gSentMutex);
  sent().push_back(token);
}

std::vector<std::string> DeviceRegistration::sentTokens() {
  std::lock_guard<std::mutex> lock(gSentMutex);
  // Returned by value, so the copy is finished before the lock is released.
  return sent();
}

void DeviceRegistration::resetForTesting() {
  std::lock_guard<std::mutex> lock(gSentMutex);
  sent().clear();
}

}  // namespace tavemo
