/*
 * Collects the device's details, the token as text and, for a signed-in user, the account's id and
 * secret into one registration, which is then sent as a single blocking GET.
 */
#include "app/PushTokenRegistration.h"

#include "account/User.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/controllers/Application.h"

namespace tavemo {

DeviceRegistration PushTokenRegistration::registrationFor(const std::vector<std::uint8_t>& token) {
  auto device = platform::DeviceInfo::current();
  DeviceRegistration registration;
  registration.appName = device.displayName;
  registration.appVersion = device.bundleVersion;
  registration.deviceUid = device.uniqueIdentifier;
  registration.deviceToken = platform::ui::Application::dataDescription(token);
  registration.deviceName = device.name;
  registration.deviceModel = device.model;
  registration.deviceVersion = device.systemVersion;
  registration.enabledPushTypes = platform::ui::Application::shared().enabledRemoteNotificationTypes();
  // Without a login, uid and usecret keep their default values and the device is registered with
  // no account.
  if (User::isAlreadyLoggedIn()) {
    auto user = User::getInstance();
    // Loaded before password() is read below, so the secret comes from the stored account data.
    user->loadBasicUserData();
    registration.uid = User::currentLogInID();
    registration.usecret = user->password();
  }
  return registration;
}

void PushTokenRegistration::send(const std::vector<std::uint8_t>& token) {
  HiRequest request = makeDeviceRegisterRequest(registrationFor(token));
  platform::http::HttpClient::shared().getSync(platform::http::Request(request.url()));
}

}  // namespace tavemo
