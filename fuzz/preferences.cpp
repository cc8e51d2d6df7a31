// The preferences file as a launch finds it: read (what cannot be read is set aside), every
// value asked for in each of its forms, then written back and read again unchanged.

#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/UserDefaults.h"

using namespace tavemo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::sandbox();
  std::filesystem::remove_all(fuzz::sandboxRoot() / "prefs");
  std::filesystem::create_directories(fuzz::sandboxRoot() / "prefs");
  const auto file = fuzz::writeSandboxFile("prefs/preferences.json", fuzz::text(data, size));
  std::vector<std::string> keys;
  {
    platform::UserDefaults defaults(file);
    for (const std::string key : {"username", "lastSync", "updateDate", "count", "flag", ""}) {
      defaults.objectForKey(key);
      defaults.stringForKey(key);
      defaults.boolForKey(key);
      defaults.integerForKey(key);
      defaults.dateForKey(key);
    }
    defaults.setString("值", "written");
    FUZZ_CHECK(defaults.synchronize());
  }
  platform::UserDefaults again(file);
  FUZZ_CHECK(again.stringForKey("written") == std::optional<std::string>("值"));
  return 0;
}
