#include "net/Settings.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>

#include "common/Json.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"
#include "platform/http/HttpClient.h"
#include "protocol/BuildDefaults.h"

namespace tavemo {

namespace fs = std::filesystem;

namespace {

struct Field {
  const char* key;
  std::string Settings::*member;
};
// Maps each JSON key to the member it fills; a setting that is not listed here cannot be changed
// by a file.
const Field kFields[] = {
    {"requestEndpoint", &Settings::requestEndpoint},
    {"imageHost", &Settings::imageHost},
    {"mobileHost", &Settings::mobileHost},
    {"appkey", &Settings::appKey},
    {"appsecret", &Settings::appSecret},
    {"uuid", &Settings::deviceId},
    {"client", &Settings::client},
    {"homePage", &Settings::homePage},
    {"reviewPage", &Settings::reviewPage},
    {"shareLink", &Settings::shareLink},
    {"caFile", &Settings::caFile},
};

struct LimitField {
  const char* key;
  std::size_t platform::http::BodyLimits::*member;
};
const LimitField kLimitFields[] = {
    {"jsonBodyLimit", &platform::http::BodyLimits::json},
    {"pictureBodyLimit", &platform::http::BodyLimits::picture},
    {"pageBodyLimit", &platform::http::BodyLimits::page},
    {"documentBodyLimit", &platform::http::BodyLimits::document},
};

// The environment's settings, loaded once per app root.
struct CachedSettings {
  std::mutex mutex;
  // Root the settings belong to. Only one is remembered, so going from root A to B and back to A
  // loads A again.
  fs::path root;
  std::optional<Settings> settings;
};

Settings defaults(const platform::AppFolders& folders) {
  Settings s;
  s.requestEndpoint = BuildDefaults::requestEndpoint();
  // Both hosts copy the built-in endpoint before any file is read, so a file that changes only
  // "requestEndpoint" leaves them as they are.
  s.imageHost = s.requestEndpoint;
  s.mobileHost = s.requestEndpoint;
  s.appKey = BuildDefaults::appKey();
  s.appSecret = BuildDefaults::appSecret();
  // Device information must match the folders asked for: another root gets its own loaded instead
  // of the current one.
  bool currentFolders = folders.root == platform::AppFolders::current().root;
  platform::DeviceInfo device =
      currentFolders ? platform::DeviceInfo::current() : platform::DeviceInfo::load(folders);
  s.deviceId = device.uniqueIdentifier;
  s.client = device.model + "," + device.systemVersion;
  return s;
}

void appendError(std::string* error, const std::string& text) {
  if (!error) return;
  // Joins several failures into one text, so a bad second file does not hide the first.
  if (!error->empty()) *error += "; ";
  *error += text;
}

}  // namespace

namespace {

// The file's JSON object; an empty object for a missing file; nothing (with `error`) when
// it cannot be read or is not an object.
std::optional<Json> readSettingsDocument(const fs::path& file, std::string* error) {
  auto& files = platform::FileSystem::current();
  // A missing file is an empty object, not an error, so applying it changes nothing.
  if (!files.exists(file)) return Json::object();
  // Bounded: a settings file is small, and a device or a runaway file must not fill the memory.
  std::error_code ec;
  auto text = files.read(file, platform::kSmallFileLimit, ec);
  if (!text) {
    appendError(error, "cannot read " + file.string() + ": " + ec.message());
    return std::nullopt;
  }
  auto doc = parseJson(*text);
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
  for (const auto& field : kLimitFields) {
    const Json* value = objectForKeyNotNull(doc, field.key);
    if (value && value->is_number_unsigned() && value->get<std::uint64_t>() > 0 &&
        value->get<std::uint64_t>() <= std::numeric_limits<std::size_t>::max())
      settings.bodyLimits.*field.member = static_cast<std::size_t>(value->get<std::uint64_t>());
  }
}

void applyToClient(const Settings& settings) {
  auto& client = platform::http::HttpClient::shared();
  client.setCaFile(settings.caFile);
  client.setBodyLimits(settings.bodyLimits);
}

}  // namespace

bool Settings::readFile(const fs::path& file, Settings& settings, std::string* error) {
  // The whole document is checked before any member is written, so a bad file never leaves the
  // settings half applied.
  auto doc = readSettingsDocument(file, error);
  if (!doc) return false;
  applyDocument(*doc, settings);
  return true;
}

Settings Settings::load(const platform::AppFolders& folders, std::string* error) {
  Settings settings = defaults(folders);
  fs::path own = folders.root / "settings.json";
  if (auto doc = readSettingsDocument(own, error)) applyDocument(*doc, settings);
  // An empty variable counts as unset. The file is applied last, so its keys win over those in the
  // root's file.
  if (const char* overlay = std::getenv("TAVEMO_SETTINGS"); overlay && *overlay) {
    std::error_code ec;
    // Existence is tested here because the reader accepts a missing file silently, while a file
    // named explicitly should be reported.
    if (platform::FileSystem::current().exists(overlay)) readFile(overlay, settings, error);
    else appendError(error, std::string("no settings file ") + overlay);
  }
  return settings;
}

Settings Settings::current() {
  platform::Environment& env = platform::Environment::current();
  platform::AppFolders folders = env.folders();
  auto cached = env.object<CachedSettings>();
  std::lock_guard<std::mutex> lock(cached->mutex);
  if (!cached->settings || cached->root != folders.root) {
    std::string error;
    cached->root = folders.root;
    cached->settings = load(folders, &error);
    if (!error.empty()) std::fprintf(stderr, "tavemo: settings: %s\n", error.c_str());
    applyToClient(*cached->settings);
  }
  return *cached->settings;
}

void Settings::setCurrent(const Settings& settings) {
  platform::Environment& env = platform::Environment::current();
  auto cached = env.object<CachedSettings>();
  std::lock_guard<std::mutex> lock(cached->mutex);
  cached->root = env.folders().root;
  cached->settings = settings;
  applyToClient(settings);
}

namespace {
// The path brings its own leading slash, so the host is joined as it stands, without a separator.
std::string orPageOfHost(const std::string& set, const Settings& settings, const char* path) {
  return set.empty() ? settings.mobileHost + path : set;
}
}  // namespace

std::string Settings::homePageURL() const { return orPageOfHost(homePage, *this, "/"); }
std::string Settings::reviewPageURL() const { return orPageOfHost(reviewPage, *this, "/kx/review"); }
std::string Settings::shareLinkURL() const { return orPageOfHost(shareLink, *this, "/kx/app"); }

}  // namespace tavemo
