#include "protocol/BuildDefaults.h"

#if !defined(TAVEMO_SERVER_HOST) || !defined(TAVEMO_SERVER_PORT) || !defined(TAVEMO_REQUEST_ENDPOINT) || \
    !defined(TAVEMO_APP_KEY) || !defined(TAVEMO_APP_SECRET) || !defined(TAVEMO_BUNDLE_VERSION) || \
    !defined(TAVEMO_DISPLAY_NAME)
#error "the shared defaults come from the build (see the top-level CMakeLists.txt)"
#endif

namespace tavemo {

std::string BuildDefaults::serverHost() { return TAVEMO_SERVER_HOST; }
int BuildDefaults::serverPort() { return TAVEMO_SERVER_PORT; }
std::string BuildDefaults::requestEndpoint() { return TAVEMO_REQUEST_ENDPOINT; }
std::string BuildDefaults::appKey() { return TAVEMO_APP_KEY; }
std::string BuildDefaults::appSecret() { return TAVEMO_APP_SECRET; }
std::string BuildDefaults::appVersion() { return TAVEMO_BUNDLE_VERSION; }
std::string BuildDefaults::displayName() { return TAVEMO_DISPLAY_NAME; }

}  // namespace tavemo
