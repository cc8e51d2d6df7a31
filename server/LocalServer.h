#pragma once
// tavemo-server: the stand-in for the maker's server. The request endpoint "/request/"
// verifies every signed request and dispatches it by method; the picture paths serve the
// content folder (server/methods/Endpoints). The HTTP front end (server/http/HttpFrontEnd)
// runs on its own threads; tests start it in-process on a free port.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/ServerSettings.h"
#include "server/http/FrontEndLimits.h"
#include "server/http/HttpFrontEnd.h"
#include "server/http/HttpResponse.h"
#include "server/methods/Endpoints.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

class LocalServer {
 public:
  // How an endpoint answer reaches the client, for tests of a client under faults: whole,
  // cut to its first half, or not at all (headers, then the connection closes) after the
  // method has done its work.
  using AnswerFault = HttpResponse::Fault;

  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;                          // 0: a free port
    std::filesystem::path dataDir;         // settings.json, server.db (SQLite), server.log, client-settings.json
    std::filesystem::path contentDir;      // empty: the content built with the server
    std::string database;                  // a PostgreSQL connection string; empty: the settings' own
    bool logToStderr = false;
    int passwordIterations = 0;            // 0: PasswordHash::kDefaultIterations
    int keepAliveSeconds = 0;              // how long an idle connection is kept open; 0: the settings'
    // Changes the settings' front-end limits (settings.json) before the server starts.
    std::function<void(FrontEndLimits& limits)> frontEndLimits;
    // Both set: HTTPS with this certificate (PEM, chain first) and private key.
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    // Asked once per endpoint request with its API method; called on the server's threads.
    std::function<AnswerFault(const std::string& apiMethod)> answerFault;
  };

  static constexpr std::size_t kMaxBody = Endpoints::kMaxBody;

  explicit LocalServer(Options options);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Loads the settings, opens the database, binds and starts serving in the background.
  // False, with `error`, when any of that fails; nothing is left running then. Once per object.
  bool start(std::string& error);
  // Stops serving; connections still open, idle or not, are shut down rather than waited for.
  void stop();

  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:<port>", "https://…" with a certificate
  const ServerSettings& settings() const;
  ServerDatabase& database();
  // Returns once every request logged so far is in the log file.
  void flushLog();
  // What the front end did with connections since start(): accepted, turned away at once,
  // cut off at a deadline, refused for not being HTTP; and what it holds now.
  HttpFrontEnd::Counts connectionCounts() const;

  // How many times each file of the content folder has been served whole (GET, status 200),
  // keyed by its path under the folder as a URL path ("/m/kx/scenes/spring/cover.png"); counted
  // since start(). Safe from any thread.
  std::map<std::string, std::size_t> fileFetchCounts() const;
  std::size_t fileFetchCount(const std::string& path) const;

  static std::filesystem::path defaultContentDir();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavemo::server
