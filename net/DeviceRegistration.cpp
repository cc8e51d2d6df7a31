#include "net/DeviceRegistration.h"

#include "protocol/UrlEscaping.h"

namespace tavemo {

namespace {
// Bits of enabledPushTypes: a mask of 5 reports badge and alert as enabled and sound as disabled.
constexpr int kPushBadge = 1;
constexpr int kPushSound = 2;
constexpr int kPushAlert = 4;

std::string enabledText(int types, int bit) { return (types & bit) ? "enabled" : "disabled"; }
}  // namespace

std::string deviceTokenText(const std::string& textualForm) {
  std::string token;
  for (char c : textualForm)
    if (c != '<' && c != '>' && c != ' ') token += c;
  return token;
}

HiRequest makeDeviceRegisterRequest(const DeviceRegistration& device) {
  return makeDeviceRegisterRequest(device, Settings::current());
}

HiRequest makeDeviceRegisterRequest(const DeviceRegistration& device, const Settings& settings) {
  HiRequest request(settings);
  request.setMethod("tavemo.device.register");
  // The array's order is the order of entry into the request. Name and model are escaped here
  // because, once packed in Base64, they are out of reach of the escaping that makeURL applies to
  // the whole address.
  const std::pair<const char*, std::string> parameters[] = {
      {"task", "register"},
      {"appname", device.appName},
      {"appversion", device.appVersion},
      {"deviceuid", device.deviceUid},
      {"devicetoken", deviceTokenText(device.deviceToken)},
      {"devicename", percentEscape(device.deviceName)},
      {"devicemodel", percentEscape(device.deviceModel)},
      {"deviceversion", device.deviceVersion},
      {"pushbadge", enabledText(device.enabledPushTypes, kPushBadge)},
      {"pushalert", enabledText(device.enabledPushTypes, kPushAlert)},
      {"pushsound", enabledText(device.enabledPushTypes, kPushSound)},
  };
  for (const auto& [key, value] : parameters) request.setParameterForKey(key, value);
  request.setUid(device.uid);
  request.setUsecret(device.usecret);
  request.makeURL();
  return request;
}

}  // namespace tavemo
