#include "server/ServerSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "common/Json.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileSystem.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

struct TextField {
  const char* key;
  std::string ServerSettings::*member;
};
const TextField kTextFields[] = {
    {"appkey", &ServerSettings::appKey},
    {"appsecret", &ServerSettings::appSecret},
    {"currentVersion", &ServerSettings::currentVersion},
    {"updateLink", &ServerSettings::updateLink},
    {"updateMessage", &ServerSettings::updateMessage},
    {"database", &ServerSettings::database},
};
constexpr const char* kWindowKey = "timestampWindowSeconds";
constexpr const char* kConnectionsKey = "databaseConnections";
constexpr const char* kLimitsKey = "limits";
// A settings file is a few lines.
constexpr std::size_t kSettingsFileLimit = platform::kSmallFileLimit;

bool writePrivateFile(const fs::path& file, const std::string& text, std::string& error) {
  if (platform::writeFileAtomically(file, text, platform::FileAccess::OwnerOnly)) return true;
  error = "cannot write " + file.string();
  return false;
}

}  // namespace

bool ServerSettings::isValidSecret(const std::string& secret) {
  if (secret.size() != 32) return false;
  for (char c : secret)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool ServerSettings::isValidVersion(const std::string& version) {
  bool digitBefore = false;
  for (char c : version) {
    if (c == '.') {
      if (!digitBefore) return false;
      digitBefore = false;
    } else if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else {
      return false;
    }
  }
  return digitBefore;
}

std::optional<ServerSettings> ServerSettings::load(const fs::path& dataDir, std::string& error) {
  fs::path file = dataDir / "settings.json";
  ServerSettings settings;
  Json doc = Json::object();
  std::error_code ec;
  if (fs::exists(file, ec)) {
    auto text = platform::FileSystem::current().read(file, kSettingsFileLimit, ec);
    auto parsed = text ? parseJson(*text) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
      error = file.string() + " is not a JSON object";
      return std::nullopt;
    }
    doc = *parsed;
  }
  for (const auto& field : kTextFields) {
    const Json* value = objectForKeyNotNull(doc, field.key);
    if (!value) continue;
    if (!value->is_string()) {
      error = file.string() + ": \"" + field.key + "\" must be text";
      return std::nullopt;
    }
    settings.*field.member = value->get<std::string>();
  }
  if (const Json* window = objectForKeyNotNull(doc, kWindowKey)) {
    if (!window->is_number_integer() || window->get<std::int64_t>() < 1 || window->get<std::int64_t>() > 86400) {
      error = file.string() + ": \"" + kWindowKey + "\" must be a whole number of seconds from 1 to 86400";
      return std::nullopt;
    }
    settings.timestampWindowSeconds = window->get<int>();
  }
  if (const Json* connections = objectForKeyNotNull(doc, kConnectionsKey)) {
    if (!connections->is_number_integer() || connections->get<std::int64_t>() < 1 ||
        connections->get<std::int64_t>() > 1000) {
      error = file.string() + ": \"" + kConnectionsKey + "\" must be a whole number from 1 to 1000";
      return std::nullopt;
    }
    settings.databaseConnections = connections->get<int>();
  }
  if (const Json* limits = objectForKeyNotNull(doc, kLimitsKey)) {
    auto read = RequestLimits::read(*limits, error);
    if (!read) {
      error = file.string() + ": " + error;
      return std::nullopt;
    }
    settings.limits = *read;
  }
  if (!isValidVersion(settings.currentVersion)) {
    error = file.string() + ": \"currentVersion\" must be numbers joined by dots";
    return std::nullopt;
  }
  if (!isValidSecret(settings.appSecret)) {
    error = file.string() + ": \"appsecret\" must be 32 capital letters and digits";
    return std::nullopt;
  }
  return settings;
}

bool ServerSettings::writeClientSettings(const fs::path& file, const std::string& baseUrl, std::string& error) const {
  Json doc = Json::object();
  doc["requestEndpoint"] = baseUrl;
  doc["imageHost"] = baseUrl;
  doc["mobileHost"] = baseUrl;
  doc["appkey"] = appKey;
  doc["appsecret"] = appSecret;
  return writePrivateFile(file, doc.dump(2) + "\n", error);
}

}  // namespace tavemo::server
