/*
 * Describes the device in layers: values from the host, then overrides from device.json, then the
 * identifier kept in device-id. load runs all three steps and reads the disk on each call, while
 * current keeps one result in an object owned by the environment and loads again when the app root
 * differs from the one it was made for. setCurrent fills that same object, so its values hold
 * until the root changes. Missing or malformed files are not reported: the earlier layer stands,
 * or a new identifier is made.
 */
#include "platform/foundation/DeviceInfo.h"

#include "platform/foundation/BoundedJson.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#ifndef TAVEMO_DISPLAY_NAME
#define TAVEMO_DISPLAY_NAME "tavemo"
#endif

#ifndef TAVEMO_BUNDLE_VERSION
#define TAVEMO_BUNDLE_VERSION "1.0"
#endif

namespace platform {

namespace fs = std::filesystem;

namespace {

// The environment's device information, loaded once per app root.
struct CachedDevice {
  // Guards root and info, and is held through the load in current, so threads asking at the same
  // time share one load and one identifier.
  std::mutex mutex;
  fs::path root;
  std::optional<DeviceInfo> info;
};

// The small file's text; empty when missing, unreadable or larger than a settings file can be.
std::string readText(const fs::path& path) {
  std::error_code ec;
  return FileSystem::current().read(path, kSmallFileLimit, ec).value_or("");
}

// "6.1.0-18-amd64" -> "6.1"
std::string majorMinor(const std::string& release) {
  std::size_t i = 0;
  while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i]))) ++i;
  if (i == 0) return "1.0";
  std::size_t j = i;
  if (j < release.size() && release[j] == '.') {
    ++j;
    while (j < release.size() && std::isdigit(static_cast<unsigned char>(release[j]))) ++j;
  }
  // True only when a digit follows the dot. "6.1.0" has i = 1 and j = 3 and gives "6.1"; "6." has
  // j = 2 and gives "6.0".
  return j > i + 1 ? release.substr(0, j) : release.substr(0, i) + ".0";
}

DeviceInfo hostDefaults() {
  DeviceInfo info;
  info.displayName = TAVEMO_DISPLAY_NAME;
  info.bundleVersion = TAVEMO_BUNDLE_VERSION;
  info.model = "Linux";
  info.systemVersion = "1.0";
  struct utsname host;
  if (::uname(&host) == 0) {
    info.model = std::string(host.sysname) + " " + host.machine;
    info.systemVersion = majorMinor(host.release);
  }
  char hostname[256] = {};
  // One byte is held back from the zeroed buffer, so a name cut to fit still ends in a zero.
  if (::gethostname(hostname, sizeof hostname - 1) == 0 && hostname[0]) info.name = hostname;
  if (info.name.empty()) info.name = "localhost";
  info.screenScale = 1;
  return info;
}

void applySettings(DeviceInfo& info, const fs::path& file) {
  std::string text = readText(file);
  if (text.empty()) return;
  auto parsed = parseBoundedJson(text);
  if (!parsed || !parsed->is_object()) return;  // an unreadable file leaves the defaults
  const nlohmann::json& doc = *parsed;
  auto take = [&](const char* key, std::string& field) {
    auto it = doc.find(key);
    // A value that is empty or not a string keeps the default.
    if (it != doc.end() && it->is_string() && !it->get<std::string>().empty()) field = it->get<std::string>();
  };
  take("CFBundleDisplayName", info.displayName);
  take("CFBundleVersion", info.bundleVersion);
  take("model", info.model);
  take("systemVersion", info.systemVersion);
  take("name", info.name);
  if (auto it = doc.find("scale"); it != doc.end()) {
    // Both 2 and "2" are accepted. Text without a number becomes 0 and, like 1.5, fails the check
    // below, which keeps the current scale.
    double scale = 0;
    if (it->is_number()) scale = it->get<double>();
    if (it->is_string()) scale = std::atof(it->get<std::string>().c_str());
    if (scale == 1 || scale == 2) info.screenScale = scale;
  }
}

bool isValidIdentifier(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

// A random (version 4) UUID in upper case.
std::string generateIdentifier() {
  std::random_device rd;
  unsigned char bytes[16];
  for (auto& b : bytes) b = static_cast<unsigned char>(rd() & 0xff);
  // Byte 6 gets the version, 0xAB becoming 0x4B; byte 8 gets the variant bits 10, 0xFF becoming
  // 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  std::string out;
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    out += hex;
  }
  return out;
}

std::string installationIdentifier(const fs::path& root) {
  fs::path file = root / "device-id";
  std::string id = readText(file);
  while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
  // The newline written after the id has been trimmed by now. A file that is missing, or holds
  // something invalid, gets a new id in its place.
  if (isValidIdentifier(id)) return id;
  id = generateIdentifier();
  // Not written (read-only disk): the id still holds for this run, which is the best there is.
  std::error_code ec;
  writeFileAtomically(FileSystem::current(), file, id + "\n", FileAccess::OwnerOnly, ec);
  return id;
}

}  // namespace

DeviceInfo DeviceInfo::load(const AppFolders& folders) {
  DeviceInfo info = hostDefaults();
  applySettings(info, folders.root / "device.json");
  info.uniqueIdentifier = installationIdentifier(folders.root);
  return info;
}

DeviceInfo DeviceInfo::current() {
  Environment& env = Environment::current();
  AppFolders folders = env.folders();
  auto cached = env.object<CachedDevice>();
  std::lock_guard<std::mutex> lock(cached->mutex);
  if (!cached->info || cached->root != folders.root) {
    cached->root = folders.root;
    cached->info = load(folders);
  }
  return *cached->info;
}

void DeviceInfo::setCurrent(const DeviceInfo& info) {
  Environment& env = Environment::current();
  auto cached = env.object<CachedDevice>();
  std::lock_guard<std::mutex> lock(cached->mutex);
  cached->root = env.folders().root;
  cached->info = info;
}

double DeviceInfo::systemVersionNumber() const {
  // Checked first because majorMinor answers "1.0" for text without a leading digit, which would
  // hide that there is no version.
  if (systemVersion.empty() || !std::isdigit(static_cast<unsigned char>(systemVersion[0]))) return 0;
  return std::atof(majorMinor(systemVersion).c_str());
}

}  // namespace platform
