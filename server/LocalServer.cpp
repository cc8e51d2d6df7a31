#include "server/LocalServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/catalog/ServerContent.h"
#include "server/http/HttpFrontEnd.h"
#include "server/http/RequestLog.h"

#ifndef TAVEMO_SERVER_CONTENT_DIR
#define TAVEMO_SERVER_CONTENT_DIR "server/content"
#endif

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// The database holds password hashes and access secrets: owner-only, as are the journals
// SQLite makes beside it (they take the database file's mode).
bool makePrivate(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) ::chmod((file.string() + suffix).c_str(), 0600);
  return ok;
}

}  // namespace

struct LocalServer::Impl {
  Options options;
  ServerSettings settings;
  std::unique_ptr<ServerDatabase> database;
  std::unique_ptr<RequestLog> log;
  std::unique_ptr<ServerContent> content;
  std::unique_ptr<Endpoints> endpoints;
  std::unique_ptr<HttpFrontEnd> frontEnd;
  int port = 0;
  bool started = false;
  bool serving = false;

  std::string baseUrl() const {
    return (options.certFile.empty() ? "http://" : "https://") + options.host + ":" + std::to_string(port);
  }

  Endpoints::Config endpointConfig() const {
    Endpoints::Config config;
    config.appKey = settings.appKey;
    config.appSecret = settings.appSecret;
    config.timestampWindowSeconds = settings.timestampWindowSeconds;
    config.currentVersion = settings.currentVersion;
    config.updateLink = settings.updateLink;
    config.updateMessage = settings.updateMessage;
    config.baseUrl = baseUrl();
    config.dataDir = options.dataDir;
    config.contentDir = options.contentDir;
    config.passwordIterations = options.passwordIterations;
    config.limits = settings.limits;
    config.answerFault = options.answerFault;
    config.maxBody = static_cast<std::size_t>(settings.uploadBytes);
    config.maxFeedbackForm = static_cast<std::size_t>(settings.feedbackBytes);
    config.maxResetForm = static_cast<std::size_t>(settings.resetFormBytes);
    return config;
  }

  // The settings' limits with the options' over them.
  FrontEndLimits frontEndLimits() const {
    FrontEndLimits limits = settings.frontEnd;
    if (options.keepAliveSeconds > 0) limits.keepAliveSeconds = options.keepAliveSeconds;
    if (options.frontEndLimits) options.frontEndLimits(limits);
    return limits;
  }
};

LocalServer::LocalServer(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

LocalServer::~LocalServer() { stop(); }

fs::path LocalServer::defaultContentDir() { return TAVEMO_SERVER_CONTENT_DIR; }

bool LocalServer::start(std::string& error) {
  Impl& s = *impl_;
  if (s.started) {
    error = "a server object starts only once";
    return false;
  }
  s.started = true;
  if (s.options.dataDir.empty()) {
    error = "no data folder given";
    return false;
  }
  if (s.options.contentDir.empty()) s.options.contentDir = defaultContentDir();
  std::error_code ec;
  fs::create_directories(s.options.dataDir, ec);
  if (!fs::is_directory(s.options.dataDir, ec)) {
    error = "cannot create " + s.options.dataDir.string();
    return false;
  }
  ::chmod(s.options.dataDir.c_str(), 0700);
  auto settings = ServerSettings::load(s.options.dataDir, error);
  if (!settings) return false;
  s.settings = *settings;
  const std::string database = s.options.database.empty() ? s.settings.database : s.options.database;
  // The SQLite file only: on PostgreSQL there is none to make.
  if (database.empty() && !makePrivate(s.options.dataDir / "server.db")) {
    error = "cannot create " + (s.options.dataDir / "server.db").string() + ": " + std::strerror(errno);
    return false;
  }
  const fs::path seed = s.options.contentDir / "diseases.sql";
  s.database = database.empty() ? ServerDatabase::open(s.options.dataDir / "server.db", seed, error)
                                : ServerDatabase::openPostgres(database, seed, error, s.settings.databaseConnections);
  if (!s.database) return false;
  if (!ServerContent::load(s.options.contentDir, s.content, error)) return false;
  s.log = std::make_unique<RequestLog>(s.options.dataDir / "server.log", s.options.logToStderr);
  if (!s.log->isOpen()) {
    error = "cannot write " + (s.options.dataDir / "server.log").string();
    return false;
  }
  if (s.options.certFile.empty() != s.options.keyFile.empty()) {
    error = "a certificate needs its key, and a key its certificate";
    return false;
  }
  s.settings.frontEnd = s.frontEndLimits();
  s.frontEnd = std::make_unique<HttpFrontEnd>(
      s.settings.frontEnd, [&s](const HttpRequest& request) { return s.endpoints->handle(request); }, s.log.get());
  if (!s.frontEnd->listen(s.options.host, s.options.port, s.options.certFile, s.options.keyFile, error)) return false;
  s.port = s.frontEnd->port();
  if (!s.settings.writeClientSettings(s.options.dataDir / "client-settings.json", s.baseUrl(), error)) return false;
  s.endpoints = std::make_unique<Endpoints>(s.endpointConfig(), *s.database, *s.log, s.content.get());
  s.log->note("listening on " + s.baseUrl() + ", content " + s.options.contentDir.string() + ", data on " +
              (database.empty() ? "SQLite" : "PostgreSQL"));
  s.frontEnd->serve();
  s.serving = true;
  return true;
}

void LocalServer::stop() {
  Impl& s = *impl_;
  if (!s.serving) return;
  s.serving = false;
  s.frontEnd->stop();
  s.log->note("stopped");
  s.log->flush();
}

void LocalServer::flushLog() {
  if (impl_->log) impl_->log->flush();
}

HttpFrontEnd::Counts LocalServer::connectionCounts() const {
  return impl_->frontEnd ? impl_->frontEnd->counts() : HttpFrontEnd::Counts{};
}

int LocalServer::port() const { return impl_->port; }
std::string LocalServer::baseUrl() const { return impl_->baseUrl(); }
const ServerSettings& LocalServer::settings() const { return impl_->settings; }
ServerDatabase& LocalServer::database() { return *impl_->database; }

std::map<std::string, std::size_t> LocalServer::fileFetchCounts() const {
  return impl_->endpoints ? impl_->endpoints->fileFetchCounts() : std::map<std::string, std::size_t>();
}

std::size_t LocalServer::fileFetchCount(const std::string& path) const {
  return impl_->endpoints ? impl_->endpoints->fileFetchCount(path) : 0;
}

}  // namespace tavemo::server
