#pragma once
// The local server's own settings: the build's shared defaults (application key and secret,
// the same the app starts with), with DIR/settings.json read on top when there is one: key
// and secret of another deployment, the current app version that update checks compare
// against, the offer's link and text, the timestamp window, the database, the request
// limits, and the HTTP front end's limits.

#include <filesystem>
#include <optional>
#include <string>

#include "protocol/BuildDefaults.h"
#include "server/http/FrontEndLimits.h"
#include "server/rules/RequestLimits.h"
#include "server/storage/PostgresEngine.h"

namespace tavemo::server {

struct ServerSettings {
  std::string appKey = BuildDefaults::appKey();
  std::string appSecret = BuildDefaults::appSecret();
  std::string currentVersion = BuildDefaults::appVersion();  // the about page shows it too
  std::string updateLink;  // empty: the server's own "/kx/update" page
  std::string updateMessage = "发现新版本，是否现在更新？";
  // Empty: the SQLite file server.db in the data folder; else a libpq connection string
  // ("postgresql://…" or "host=… dbname=…") of the PostgreSQL database the server keeps its data in.
  std::string database;
  int databaseConnections = PostgresEngine::defaultConnections();  // PostgreSQL: at most this many at once (request threads wait for one)
  int timestampWindowSeconds = 300;  // one-time requests may be this far from the server's clock
  RequestLimits limits;  // "limits": {"registerPerClient": {"count": 20, "seconds": 3600}, …}
  // The largest body each route takes: the request endpoint's form posts, the feedback form
  // and the password-reset form.
  int uploadBytes = 1024 * 1024;
  int feedbackBytes = 256 * 1024;
  int resetFormBytes = 4096;
  // What one client may make the HTTP front end spend; each field is a key of its own
  // ("requestSeconds", "connectionsPerAddress", "trustedProxies" …).
  FrontEndLimits frontEnd;

  // The defaults with DIR/settings.json over them; a missing file, or a key it leaves out,
  // keeps the default. Nothing, with `error`, when the file is not a JSON object or a value
  // has the wrong form.
  static std::optional<ServerSettings> load(const std::filesystem::path& dataDir, std::string& error);

  // What the app needs to reach this server (endpoint hosts, key and secret), for
  // $TAVEMO_SETTINGS. Owner-only, replaced in one rename.
  bool writeClientSettings(const std::filesystem::path& file, const std::string& baseUrl, std::string& error) const;

  static bool isValidSecret(const std::string& secret);
  static bool isValidVersion(const std::string& version);  // "1", "1.2", "1.2.10"
};

}  // namespace tavemo::server
