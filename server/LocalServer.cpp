#include "server/LocalServer.h"

#include <httplib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "server/catalog/ServerContent.h"
#include "server/http/ConnectionWatch.h"
#include "server/http/RequestLog.h"
#include "server/http/WorkerPool.h"

#ifndef TAVEMO_SERVER_CONTENT_DIR
#define TAVEMO_SERVER_CONTENT_DIR "server/content"
#endif

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

// Set while a connection the worker queue had no room for is served on the accepting
// thread: its one request is answered 503 and the connection closed.
thread_local bool turningAway = false;

// Reads a request body of at most `limit` bytes into `body`, or (with `body` null) reads
// and drops it so the connection stays usable, in fixed-size pieces either way: nothing
// of a refused request is kept. False when the body is larger or cannot be read.
bool readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::string* body,
              std::size_t limit) {
  bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
  // A request with neither a length nor chunks has no body (reading would wait for the close).
  if (!chunked && !req.has_header("Content-Length")) return true;
  std::size_t total = 0;
  auto receive = [&](const char* data, std::size_t size) {
    total += size;
    if (total > limit) return false;
    if (body) body->append(data, size);
    return true;
  };
  if (req.is_multipart_form_data()) {
    if (body) return false;
    return reader([](const httplib::MultipartFormData&) { return true; }, receive);
  }
  return reader(receive);
}

HttpRequest requestOf(const httplib::Request& req) {
  HttpRequest request;
  request.method = req.method;
  request.setTarget(req.target);
  for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
  request.client = req.remote_addr;
  request.peer = req.remote_addr + ":" + std::to_string(req.remote_port);
  return request;
}

void fill(httplib::Response& res, const HttpResponse& response) {
  res.status = response.status;
  for (const auto& [name, value] : response.headers) res.set_header(name, value);
  if (response.closeConnection) res.set_header("Connection", "close");
  if (response.fault == HttpResponse::Fault::Dropped) {
    // A provider that gives nothing makes the library close the connection after the headers.
    res.set_content_provider(response.body.size(), response.contentType,
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
  } else {
    res.set_content(response.bodySent(), response.contentType);
  }
}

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
  std::unique_ptr<httplib::Server> http;
  std::unique_ptr<ConnectionWatch> watch;
  int listeningSocket = -1;
  std::atomic<std::size_t> turnedAway{0};
  std::thread thread;
  int port = 0;
  bool started = false;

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
    return config;
  }

  static std::string peerOf(const httplib::Request& req) {
    return req.remote_addr + ":" + std::to_string(req.remote_port);
  }

  // One request through the endpoint logic. A GET's body the library has read already; a
  // post's is read from `reader` only when the endpoint asks for it, and dropped otherwise.
  void serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    HttpRequest request = requestOf(req);
    HttpResponse response = endpoints->handle(request);
    bool bodyRead = !reader;
    if (response.wantsBody()) {
      RequestBody body;
      if (!reader) {
        body.bytes = req.body;
      } else if (!readBody(req, *reader, &body.bytes, response.bodyLimit)) {
        body = RequestBody{RequestBody::Status::TooLarge, {}};
      }
      bodyRead = true;
      response = response.afterBodyRead(std::move(body));
    }
    if (!bodyRead) readBody(req, *reader, nullptr, Endpoints::kMaxBody);
    fill(res, response);
  }

  void routes() {
    // Before any body is read: what the endpoints turn away on the head alone.
    http->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (watch) watch->requestBegun(peerOf(req));
      if (turningAway) {
        res.status = 503;
        res.set_header("Connection", "close");
        res.set_header("Retry-After", "1");
        res.set_content("busy\n", "text/plain; charset=utf-8");
        LogEntry entry;
        entry.peer = req.remote_addr;
        entry.httpMethod = req.method;
        entry.path = req.target.substr(0, req.target.find('?'));
        entry.httpStatus = 503;
        entry.outcome = "busy";
        log->write(entry);
        return httplib::Server::HandlerResponse::Handled;
      }
      auto refused = Endpoints::refusal(requestOf(req));
      if (!refused) return httplib::Server::HandlerResponse::Unhandled;
      fill(res, *refused);
      return httplib::Server::HandlerResponse::Handled;
    });
    http->set_logger([this](const httplib::Request& req, const httplib::Response&) {
      if (watch) watch->requestEnded(peerOf(req));
    });
    http->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res, nullptr); });
    http->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) { serve(req, res, &reader); });
    // Bodies with a stated length beyond the bound are skipped by the library without being kept.
    http->set_payload_max_length(kMaxBody);
    http->set_keep_alive_max_count(1000);
    http->set_keep_alive_timeout(options.keepAliveSeconds);
    http->set_read_timeout(options.ioTimeoutSeconds);
    http->set_write_timeout(options.ioTimeoutSeconds);
    const auto workers = static_cast<std::size_t>(std::max(1, options.workerThreads));
    const auto queued = static_cast<std::size_t>(std::max(0, options.queuedConnections));
    http->new_task_queue = [this, workers, queued] {
      // The accepting thread reads the turned-away connection's head (bounded by the header
      // deadline), and accepts nothing meanwhile: the kernel's backlog holds the rest.
      return new WorkerPool(workers, queued, [this](std::function<void()> job) {
        ++turnedAway;
        turningAway = true;
        job();
        turningAway = false;
      });
    };
    // Address reuse lets a restart bind while old connections linger, but unlike port reuse
    // it never lets a second server listen on a port that is taken.
    http->set_socket_options([this](int sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listeningSocket = sock;
    });
    // Headers and body leave in separate writes; without this each answer waits for a delayed ACK.
    http->set_tcp_nodelay(true);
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
  if (s.options.certFile.empty()) {
    s.http = std::make_unique<httplib::Server>();
  } else {
    auto tls = std::make_unique<httplib::SSLServer>(s.options.certFile.c_str(), s.options.keyFile.c_str());
    if (!tls->is_valid()) {
      error = "cannot use the certificate " + s.options.certFile.string() + " with the key " +
              s.options.keyFile.string();
      return false;
    }
    s.http = std::move(tls);
  }
  s.routes();
  errno = 0;
  if (s.options.port == 0) {
    s.port = s.http->bind_to_any_port(s.options.host);
  } else {
    s.port = s.http->bind_to_port(s.options.host, s.options.port) ? s.options.port : -1;
  }
  if (s.port <= 0) {
    int cause = errno;
    error = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port) +
            (cause == EADDRINUSE ? ": the port is already in use" : cause ? std::string(": ") + std::strerror(cause) : "");
    return false;
  }
  // The library listens with a short backlog; listening again on the bound socket raises it.
  if (s.listeningSocket >= 0) ::listen(s.listeningSocket, s.options.listenBacklog);
  if (!s.settings.writeClientSettings(s.options.dataDir / "client-settings.json", s.baseUrl(), error)) {
    s.http->stop();
    return false;
  }
  s.endpoints = std::make_unique<Endpoints>(s.endpointConfig(), *s.database, *s.log, s.content.get());
  s.watch = std::make_unique<ConnectionWatch>(s.port, std::chrono::seconds(std::max(1, s.options.headerSeconds)));
  s.log->note("listening on " + s.baseUrl() + ", content " + s.options.contentDir.string() + ", data on " +
              (database.empty() ? "SQLite" : "PostgreSQL"));
  s.thread = std::thread([&s] { s.http->listen_after_bind(); });
  // Until the accept loop runs, stop() would not reach it.
  for (int i = 0; i < 5000 && !s.http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void LocalServer::stop() {
  Impl& s = *impl_;
  if (!s.thread.joinable()) return;
  s.http->stop();
  // Idle keep-alive workers return at once; an answer being written still goes out.
  ConnectionWatch::shutDownAll(s.port);
  s.thread.join();
  s.watch.reset();
  s.log->note("stopped");
  s.log->flush();
}

void LocalServer::flushLog() {
  if (impl_->log) impl_->log->flush();
}

std::size_t LocalServer::connectionsCutOff() const { return impl_->watch ? impl_->watch->cutOff() : 0; }

std::size_t LocalServer::connectionsTurnedAway() const { return impl_->turnedAway; }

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
