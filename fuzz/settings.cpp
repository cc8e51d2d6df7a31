// A settings file (settings.json, or the one $TAVEMO_SETTINGS names) read over the defaults,
// and the pages built from what it gave.

#include "fuzz/FuzzSupport.h"
#include "net/HiRequest.h"
#include "net/Settings.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::sandbox();
  const auto file = fuzz::writeSandboxFile("settings.json", fuzz::text(data, size));
  Settings settings;
  std::string error;
  const bool read = Settings::readFile(file, settings, &error);
  FUZZ_CHECK(read || !error.empty());
  settings.homePageURL();
  settings.reviewPageURL();
  settings.shareLinkURL();
  // A request signed with what the file gave.
  HiRequest request(settings);
  request.setMethod("tavemo.kx.vercom");
  request.setParameterForKey("appVersion", "1.0");
  request.makeURL();
  return 0;
}
