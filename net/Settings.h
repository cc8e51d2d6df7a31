#pragma once
// Where the server is and how requests are signed: endpoint base URL, static image host,
// mobile web page host, application key and secret, device id and client text; and the
// maker's pages the More screen opens (home page, review page, short share link).
//
// The build's shared defaults (the local server's address, key and secret; see
// BuildDefaults), then "settings.json" under the app root when there is one, then a file
// named by $TAVEMO_SETTINGS (for example the local server's client-settings.json), each
// file's keys winning over what came before. The device id and client text default to
// the platform's device information.

#include <filesystem>
#include <string>

#include "platform/foundation/AppFolders.h"
#include "platform/http/BodyLimits.h"

namespace tavemo {

struct Settings {
  std::string requestEndpoint;  // scheme, host and port; HiRequest appends "/request/"
  std::string imageHost;
  std::string mobileHost;
  std::string appKey;
  std::string appSecret;  // 32 capital letters and digits; signed, never sent
  std::string deviceId;
  std::string client;  // "model,system version"
  // Empty: a page of the mobile web page host (see the accessors below).
  std::string homePage;
  std::string reviewPage;
  std::string shareLink;

  // The maker's home page: `homePage`, else the page host's root.
  std::string homePageURL() const;
  // The store's review page of the app: `reviewPage`, else the page host's "/kx/review".
  std::string reviewPageURL() const;
  // The short link that sharing hands on: `shareLink`, else the page host's "/kx/app".
  std::string shareLinkURL() const;

  // PEM file of the certificate authorities an HTTPS server is checked against; empty: the
  // system's. Applied to the shared HTTP client with the current settings.
  std::string caFile;

  // The largest body, after decompression, each kind of request accepts ("jsonBodyLimit",
  // "pictureBodyLimit", "pageBodyLimit", "documentBodyLimit": positive byte counts). The
  // defaults (8, 4, 2 and 2 MB) stand well above the local server's largest: an account
  // download of 200 members and 2,000 exams is 0.6 MB, a picture 53 KB, a guide 26 KB.
  // Applied to the shared HTTP client as caFile is.
  platform::http::BodyLimits bodyLimits;

  // The settings of the current app folders, loaded once per folder.
  static Settings current();
  static void setCurrent(const Settings& settings);

  // Loads as described above. A file that cannot be read or parsed is left untouched and
  // named in `error`; the values it would have given keep their defaults.
  static Settings load(const platform::AppFolders& folders, std::string* error = nullptr);

  // Reads the keys present in one JSON settings file over `settings`; false (with `error`)
  // when the file is unreadable or not a JSON object. A missing file changes nothing.
  static bool readFile(const std::filesystem::path& file, Settings& settings, std::string* error = nullptr);
};

}  // namespace tavemo
