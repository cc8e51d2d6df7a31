#pragma once
// The local server's own settings, kept in DIR/settings.json: application key and secret
// (the secret generated once when the file is first made), the current app version that
// update checks compare against, the offer's link and text, and the timestamp window.

#include <filesystem>
#include <optional>
#include <string>

namespace tavemo::server {

struct ServerSettings {
  std::string appKey = "brightoak";
  std::string appSecret;
  std::string currentVersion = "1.0";
  std::string updateLink;  // empty: the server's own "/kx/update" page
  std::string updateMessage = "发现新版本，是否现在更新？";
  int timestampWindowSeconds = 300;  // one-time requests may be this far from the server's clock

  // Reads DIR/settings.json, creating it (with a new secret) when missing or when it has no
  // secret yet. Nothing, with `error`, when the file is not a JSON object, a value has the
  // wrong form, or the file cannot be written.
  static std::optional<ServerSettings> loadOrCreate(const std::filesystem::path& dataDir, std::string& error);

  // What the app needs to reach this server (endpoint hosts, key and secret), for
  // $TAVEMO_SETTINGS. Owner-only, replaced in one rename.
  bool writeClientSettings(const std::filesystem::path& file, const std::string& baseUrl, std::string& error) const;

  static bool isValidSecret(const std::string& secret);
  static bool isValidVersion(const std::string& version);  // "1", "1.2", "1.2.10"
};

}  // namespace tavemo::server
