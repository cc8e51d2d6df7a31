#pragma once
// tavemo-server: the stand-in for the maker's server. The request endpoint "/request/"
// verifies every signed request and dispatches it by method; the picture paths serve the
// content folder. Runs on its own threads; tests start it in-process on a free port.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/ServerSettings.h"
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
    int keepAliveSeconds = 5;              // how long an idle connection is kept open
    // Connections served at once; more wait for a worker. Above the keep-alive clients
    // expected, so idle connections do not hold back new ones.
    int workerThreads = 512;
    // Connections waiting for a worker while all are busy; beyond these each new one is
    // answered 503 and closed rather than kept.
    int queuedConnections = 1024;
    int headerSeconds = 10;       // a request's head must have arrived within this
    int ioTimeoutSeconds = 5;     // the longest silence while reading a request or writing an answer
    int listenBacklog = 1024;     // connections the kernel queues before they are accepted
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
  // Connections shut down so far for not sending a request's head in time.
  std::size_t connectionsCutOff() const;
  // Connections answered 503 because every worker was busy and the queue full.
  std::size_t connectionsTurnedAway() const;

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
