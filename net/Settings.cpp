#include "net/Settings.h"


#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "common/Json.h"
#include "net/BuildDefaults.h"
#include "platform/foundation/DeviceInfo.h"

namespace tavemo {

namespace fs = std::filesystem;

namespace {

struct Field {
  const char* key;
  std::string Settings::*member;
};
const Field kFields[] = {
    {"requestEndpoint", &Settings::requestEndpoint},
    {"imageHost", &Settings::imageHost},
    {"mobileHost", &Settings::mobileHost},
    {"appkey", &Settings::appKey},
    {"appsecret", &Settings::appSecret},
    {"uuid", &Settings::deviceId},
    {"client", &Settings::client},
};

std::mutex gSettingsMutex;
struct Cached {
  fs::path root;
  Settings settings;
};
std::optional<Cached>& cachedSlot() {
  static std::optional<Cached> slot;
  return slot;
}

Settings defaults(const platform::AppFolders& folders) {
  Settings s;
  s.requestEndpoint = BuildDefaults::requestEndpoint();
  s.imageHost = s.requestEndpoint;
  s.mobileHost = s.requestEndpoint;
  s.appKey = BuildDefaults::appKey();
  s.appSecret = BuildDefaults::appSecret();
  bool currentFolders = folders.root == platform::AppFolders::current().root;
  platform::DeviceInfo device =
      currentFolders ? platform::DeviceInfo::current() : platform::DeviceInfo::load(folders);
  s.deviceId = device.uniqueIdentifier;
  s.client = device.model + "," + device.systemVersion;
  return s;
}

void appendError(std::string* error, const std::string& text) {
  if (!error) return;
  if (!error->empty()) *error += "; ";
  *error += text;
}

}  // namespace

namespace {

// The file's JSON object; an empty object for a missing file; nothing (with `error`) when
// it cannot be read or is not an object.
std::optional<Json> readSettingsDocument(const fs::path& file, std::string* error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return Json::object();
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) {
    appendError(error, "cannot read " + file.string());
    return std::nullopt;
  }
  auto doc = parseJson(buffer.str());
  if (!doc || !doc->is_object()) {
    appendError(error, file.string() + " is not a JSON object");
    return std::nullopt;
  }
  return doc;
}

void applyDocument(const Json& doc, Settings& settings) {
  for (const auto& field : kFields) {
    const Json* value = objectForKeyNotNull(doc, field.key);
    if (value && value->is_string()) settings.*field.member = value->get<std::string>();
  }
}

}  // namespace

bool Settings::readFile(const fs::path& file, Settings& settings, std::string* error) {
  auto doc = readSettingsDocument(file, error);
  if (!doc) return false;
  applyDocument(*doc, settings);
  return true;
}

Settings Settings::load(const platform::AppFolders& folders, std::string* error) {
  Settings settings = defaults(folders);
  fs::path own = folders.root / "settings.json";
  if (auto doc = readSettingsDocument(own, error)) applyDocument(*doc, settings);
  if (const char* overlay = std::getenv("TAVEMO_SETTINGS"); overlay && *overlay) {
    std::error_code ec;
    if (fs::exists(overlay, ec)) readFile(overlay, settings, error);
    else appendError(error, std::string("no settings file ") + overlay);
  }
  return settings;
}

Settings Settings::current() {
  platform::AppFolders folders = platform::AppFolders::current();
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  auto& slot = cachedSlot();
  if (!slot || slot->root != folders.root) {
    std::string error;
    slot = Cached{folders.root, load(folders, &error)};
    if (!error.empty()) std::fprintf(stderr, "tavemo: settings: %s\n", error.c_str());
  }
  return slot->settings;
}

void Settings::setCurrent(const Settings& settings) {
  platform::AppFolders folders = platform::AppFolders::current();
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  cachedSlot() = Cached{folders.root, settings};
}

void Settings::resetCurrent() {
  std::lock_guard<std::mutex> lock(gSettingsMutex);
  cachedSlot().reset();
}

}  // namespace tavemo
