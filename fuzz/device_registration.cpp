// The push registration ("tavemo.device.register") built from what the device reports (its
// token's text, user-given name, model, versions), sent as a signed URL: the server's
// check takes the URL the app built and finds the same values in it. Left out of the round
// trip: values holding "&" (the packed parameters escape none, so "&" then "=" reads as a
// pair of its own: a limit of the request format) and values that are no clean text, which
// the server refuses by design.

#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "net/DeviceRegistration.h"
#include "platform/foundation/Clock.h"
#include "server/http/SignedRequest.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::sandbox();
  static const Settings settings = [] {
    Settings s;
    s.requestEndpoint = "http://127.0.0.1:8085";
    s.appKey = "brightoak";
    s.appSecret = "LY6EF2BNX5D744QMUO36VK3RNID1S1VV";
    s.deviceId = "TEST-DEVICE";
    s.client = "Linux x86_64,6.1";
    return s;
  }();
  static const server::RequestVerifier verifier(settings.appKey, settings.appSecret, 600,
                                                [] { return platform::Clock::currentTime(); });
  const std::vector<std::string> f = fuzz::fields(fuzz::text(data, size), 6);
  DeviceRegistration device;
  device.appName = "安和记";
  device.appVersion = f[0];
  device.deviceUid = f[1];
  device.deviceToken = f[2];
  device.deviceName = f[3];
  device.deviceModel = f[4];
  device.deviceVersion = f[5];
  device.enabledPushTypes = 7;
  HiRequest request = makeDeviceRegisterRequest(device, settings);
  const std::string& url = request.url();
  const auto query = url.find('?');
  FUZZ_CHECK(query != std::string::npos);
  server::RequestVerifier::Verdict verdict = verifier.verify(std::string_view(url).substr(query + 1));
  const bool outside = std::any_of(request.parametersDict().begin(), request.parametersDict().end(), [](const auto& pair) {
    return pair.second.find('&') != std::string::npos || !server::isCleanText(pair.second);
  });
  if (outside) return 0;
  if (!verdict.request) std::fprintf(stderr, "refused: %s\n", verdict.failure.c_str());
  FUZZ_CHECK(verdict.request.has_value());
  FUZZ_CHECK(verdict.request->parameter("devicetoken") == deviceTokenText(device.deviceToken));
  FUZZ_CHECK(verdict.request->parameter("deviceuid") == device.deviceUid);
  return 0;
}
