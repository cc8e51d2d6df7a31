#pragma once
// Settings fixed when the app and the local server are built, so that both agree without a
// settings file: the server's default address, the app's endpoint, the application key and
// secret. Each is a CMake cache variable (TAVEMO_SERVER_HOST, TAVEMO_SERVER_PORT,
// TAVEMO_REQUEST_ENDPOINT, TAVEMO_APP_KEY, TAVEMO_APP_SECRET, TAVEMO_BUNDLE_VERSION,
// TAVEMO_DISPLAY_NAME).

#include <string>

namespace tavemo {

struct BuildDefaults {
  static std::string serverHost();
  static int serverPort();
  // Request endpoint, static image host and mobile page host.
  static std::string requestEndpoint();
  static std::string appKey();
  static std::string appSecret();
  // The app's version and name, as the device reports them.
  static std::string appVersion();
  static std::string displayName();
};

}  // namespace tavemo
