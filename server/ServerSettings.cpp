/*
 * Builds a ServerSettings from settings.json in the data directory and writes the matching
 * settings file for clients. load starts from the members' initial values, overlays the keys it
 * finds and gives up at the first bad group with an error naming the file, so a caller never gets
 * half-read settings. Plain texts and numbers are driven by tables that pair a JSON key with a
 * pointer to member; proxies and request limits have their own steps. With no file, the initial
 * values still face the closing checks on version and secret.
 */
#include "server/ServerSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "common/Json.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileSystem.h"
#include "server/http/ClientAddress.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// A new text setting needs only a row in kTextFields; load's loop does the rest.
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
constexpr const char* kLimitsKey = "limits";
// Whole numbers: where they live, their bounds, and the unit the error names ("" for none).
template <class Owner>
struct NumberField {
  // The key doubles as the name shown in the error message.
  const char* key;
  int Owner::*member;
  // Both bounds are inclusive.
  int least;
  int most;
  const char* unit;
};
// The shifts are byte counts: 64 << 20 is 67108864 and 1 << 20 is 1048576.
const NumberField<ServerSettings> kNumberFields[] = {
    {"timestampWindowSeconds", &ServerSettings::timestampWindowSeconds, 1, 86400, "seconds"},
    {"databaseConnections", &ServerSettings::databaseConnections, 1, 1000, ""},
    {"uploadBytes", &ServerSettings::uploadBytes, 1024, 64 << 20, "bytes"},
    {"feedbackBytes", &ServerSettings::feedbackBytes, 1024, 64 << 20, "bytes"},
    {"resetFormBytes", &ServerSettings::resetFormBytes, 1024, 1 << 20, "bytes"},
};
// 0 threads: as many as the cores suggest.
const NumberField<FrontEndLimits> kLimitFields[] = {
    {"ioThreads", &FrontEndLimits::ioThreads, 0, 256, ""},
    {"handlerThreads", &FrontEndLimits::handlerThreads, 0, 1024, ""},
    {"headerBytes", &FrontEndLimits::headerBytes, 1024, 1024 * 1024, "bytes"},
    {"headerFields", &FrontEndLimits::headerFields, 8, 10000, ""},
    {"requestSeconds", &FrontEndLimits::requestSeconds, 1, 3600, "seconds"},
    {"keepAliveSeconds", &FrontEndLimits::keepAliveSeconds, 1, 3600, "seconds"},
    {"answerSeconds", &FrontEndLimits::answerSeconds, 1, 3600, "seconds"},
    {"handshakeSeconds", &FrontEndLimits::handshakeSeconds, 1, 600, "seconds"},
    {"connectionsPerAddress", &FrontEndLimits::connectionsPerAddress, 1, 1000000, ""},
    {"connections", &FrontEndLimits::connections, 1, 1000000, ""},
    {"bodiesMegabytes", &FrontEndLimits::bodiesMegabytes, 1, 65536, "megabytes"},
    {"listenBacklog", &FrontEndLimits::listenBacklog, 1, 65535, ""},
};
constexpr const char* kProxiesKey = "trustedProxies";

// Owner and N are deduced from the table, so one loop fills both ServerSettings and
// FrontEndLimits. Absent keys keep the owner's present value. On failure the fields before the bad
// one are already set, so the owner must be discarded, as load does.
template <class Owner, std::size_t N>
bool readNumbers(const Json& doc, const NumberField<Owner> (&fields)[N], Owner& owner, const fs::path& file,
                 std::string& error) {
  for (const auto& field : fields) {
    const Json* value = objectForKeyNotNull(doc, field.key);
    if (!value) continue;
    // The range is checked in 64 bits before narrowing to int: 4294967297 is refused here, where a
    // direct conversion could turn it into 1. A number written as 8.0 is not an integer and is
    // refused too.
    if (!value->is_number_integer() || value->get<std::int64_t>() < field.least ||
        value->get<std::int64_t>() > field.most) {
      // With a unit this reads "must be a whole number of seconds from 1 to 3600"; with an empty
      // one, "must be a whole number from 1 to 1000000".
      error = file.string() + ": \"" + field.key + "\" must be a whole number " +
              (*field.unit ? std::string("of ") + field.unit + " " : std::string()) + "from " +
              std::to_string(field.least) + " to " + std::to_string(field.most);
      return false;
    }
    owner.*field.member = value->get<int>();
  }
  return true;
}
// A settings file is a few lines.
constexpr std::size_t kSettingsFileLimit = platform::kSmallFileLimit;

// OwnerOnly because the text written here contains the app secret.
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

// digitBefore tells whether the last character was a digit, so each dot needs a digit before it
// and the text must end in one. "1.0.2" passes; "", ".1" and "1..2" fail, and so does "1.", whose
// dot sets the flag back to false just before the end.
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
    // A file that could not be read and one with malformed JSON give the same message.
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
  // Both tables read from the top level of the document; the front end's numbers have no object of
  // their own in the file.
  if (!readNumbers(doc, kNumberFields, settings, file, error) ||
      !readNumbers(doc, kLimitFields, settings.frontEnd, file, error))
    return std::nullopt;
  if (const Json* proxies = objectForKeyNotNull(doc, kProxiesKey)) {
    bool addresses = proxies->is_array();
    // A value that is not a list is replaced by an empty one, so the loop is skipped and the check
    // below reports it. One bad entry does not stop the loop but still fails the whole list.
    for (const Json& proxy : addresses ? *proxies : Json::array()) {
      auto address = proxy.is_string() ? ClientAddress::normalized(proxy.get<std::string>()) : std::nullopt;
      // What is kept is the normalized form, not the spelling in the file.
      if (!address) addresses = false;
      else settings.frontEnd.trustedProxies.push_back(*address);
    }
    if (!addresses) {
      error = file.string() + ": \"" + kProxiesKey + "\" must be a list of IP addresses";
      return std::nullopt;
    }
  }
  if (const Json* limits = objectForKeyNotNull(doc, kLimitsKey)) {
    auto read = RequestLimits::read(*limits, error);
    if (!read) {
      // The reader's message does not know the file, so its name is put in front.
      error = file.string() + ": " + error;
      return std::nullopt;
    }
    settings.limits = *read;
  }
  // Checked last and outside the loops, so that initial values are tested as well as those from
  // the file.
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

// The one base address serves as all three hosts, and the key and secret are copied from these
// settings so that both sides hold the same pair.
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
