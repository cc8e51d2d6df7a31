#include "server/LocalServer.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "net/UrlEscaping.h"
#include "platform/foundation/Clock.h"
#include "server/MethodTable.h"
#include "server/Packet.h"
#include "server/RequestLog.h"
#include "server/SignedRequest.h"
#include "server/StaticFiles.h"

#ifndef TAVEMO_SERVER_CONTENT_DIR
#define TAVEMO_SERVER_CONTENT_DIR "server/content"
#endif

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEndpointPath = "/request/";
constexpr std::size_t kMaxBody = 4 * 1024 * 1024;

constexpr const char* kMalformed = "请求格式错误";
constexpr const char* kNoMethod = "缺少接口方法";
constexpr const char* kUnknownMethod = "未知的接口方法";
constexpr const char* kNotCacheable = "该接口不接受缓存请求";
constexpr const char* kBadUser = "用户验证失败，请重新登录";
constexpr const char* kNeedsUser = "请先登录";
constexpr const char* kNotYet = "该功能暂未开放";
constexpr const char* kInternal = "服务器内部错误，请稍后再试";

std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

std::optional<std::string> queryOf(const std::string& target) {
  auto q = target.find('?');
  if (q == std::string::npos) return std::nullopt;
  return target.substr(q + 1);
}

// application/x-www-form-urlencoded; nothing for undecodable or repeated fields.
std::optional<std::map<std::string, std::string>> formFields(const std::string& body) {
  std::map<std::string, std::string> fields;
  for (const std::string& piece : split(body, "&")) {
    if (piece.empty()) continue;
    auto eq = piece.find('=');
    auto name = formUnescape(piece.substr(0, eq));
    auto value = formUnescape(eq == std::string::npos ? std::string() : piece.substr(eq + 1));
    if (!name || !value || !fields.emplace(*name, *value).second) return std::nullopt;
  }
  return fields;
}

LogEntry entryFor(const httplib::Request& req) {
  LogEntry entry;
  entry.peer = req.remote_addr;
  entry.httpMethod = req.method;
  entry.path = pathOf(req.target);
  return entry;
}

std::string readHead(const fs::path& file, std::string& body) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  body = buffer.str();
  return body.substr(0, 16);
}

}  // namespace

struct LocalServer::Impl {
  Options options;
  ServerSettings settings;
  std::unique_ptr<ServerDatabase> database;
  std::unique_ptr<RequestLog> log;
  std::unique_ptr<RequestVerifier> verifier;
  std::unique_ptr<StaticFiles> files;
  httplib::Server http;
  std::thread thread;
  int port = 0;
  bool started = false;

  std::string baseUrl() const { return "http://" + options.host + ":" + std::to_string(port); }

  Json answer(const httplib::Request& req, LogEntry& entry) {
    auto query = queryOf(req.target);
    if (!query) return failurePacket(kMalformed);
    std::map<std::string, std::string> form;
    if (req.method == "POST") {
      auto fields = formFields(req.body);
      if (!fields) return failurePacket(kMalformed);
      form = std::move(*fields);
    }
    RequestVerifier::Verdict verdict = verifier->verify(*query);
    if (!verdict.request) return failurePacket(verdict.failure);
    const SignedRequest& request = *verdict.request;
    entry.apiMethod = request.method;
    entry.uid = request.uid;

    const MethodEntry* method = findMethod(request.method);
    if (!method) return failurePacket(request.method.empty() ? kNoMethod : kUnknownMethod);
    if (request.cacheable() && !method->acceptsCacheable) return failurePacket(kNotCacheable);
    if (request.hasUser()) {
      auto rows = database->query("SELECT usecret FROM accounts WHERE uid = ?", {request.uid});
      if (!rows) return failurePacket(kInternal);
      const std::string stored = rows->empty() ? std::string() : rows->front().at("usecret");
      bool matches = !stored.empty() && stored.size() == request.usecret.size() &&
                     CRYPTO_memcmp(stored.data(), request.usecret.data(), stored.size()) == 0;
      if (!matches) return failurePacket(kBadUser);
    } else if (method->requiresUser) {
      return failurePacket(kNeedsUser);
    }
    if (!method->handler) return failurePacket(kNotYet);

    RequestContext context{request, form, *database, settings, baseUrl(), timestampText(platform::Clock::currentTime())};
    Json packet;
    method->handler(context, packet);
    return packet;
  }

  void endpoint(const httplib::Request& req, httplib::Response& res) {
    auto started = std::chrono::steady_clock::now();
    LogEntry entry = entryFor(req);
    Json packet;
    try {
      packet = answer(req, entry);
    } catch (const std::exception&) {
      packet = failurePacket(kInternal);
    }
    res.set_content(jsonText(packet), "application/json; charset=utf-8");
    entry.outcome = stringForKey(packet, "status");
    if (entry.outcome == "failure") entry.outcome += ": " + stringForKey(packet, "status_msg");
    entry.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log->write(entry);
  }

  void staticFile(const httplib::Request& req, httplib::Response& res) {
    auto started = std::chrono::steady_clock::now();
    LogEntry entry = entryFor(req);
    StaticFiles::Lookup lookup = files->resolve(entry.path);
    if (lookup.status == 200) {
      std::string body;
      std::string head = readHead(lookup.file, body);
      res.set_content(body, StaticFiles::contentType(lookup.file, head));
    } else {
      res.status = lookup.status;
      res.set_content(lookup.status == 403 ? "refused\n" : lookup.status == 400 ? "bad path\n" : "not found\n",
                      "text/plain; charset=utf-8");
    }
    entry.httpStatus = res.status == -1 ? 200 : res.status;
    entry.outcome = lookup.status == 200 ? "file" : "refused";
    entry.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log->write(entry);
  }

  void routes() {
    http.Get(kEndpointPath, [this](const httplib::Request& req, httplib::Response& res) { endpoint(req, res); });
    http.Post(kEndpointPath, [this](const httplib::Request& req, httplib::Response& res) { endpoint(req, res); });
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { staticFile(req, res); });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content(jsonText(failurePacket(kInternal)), "application/json; charset=utf-8");
    });
    http.set_payload_max_length(kMaxBody);
    http.set_keep_alive_max_count(1000);
    // Headers and body leave in separate writes; without this each answer waits for a delayed ACK.
    http.set_tcp_nodelay(true);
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
  auto settings = ServerSettings::load(s.options.dataDir, error);
  if (!settings) return false;
  s.settings = *settings;
  s.database = ServerDatabase::open(s.options.dataDir / "server.db", s.options.contentDir / "diseases.sql", error);
  if (!s.database) return false;
  s.log = std::make_unique<RequestLog>(s.options.dataDir / "server.log", s.options.logToStderr);
  if (!s.log->isOpen()) {
    error = "cannot write " + (s.options.dataDir / "server.log").string();
    return false;
  }
  s.verifier = std::make_unique<RequestVerifier>(s.settings.appKey, s.settings.appSecret,
                                                 s.settings.timestampWindowSeconds,
                                                 [] { return platform::Clock::currentTime(); });
  s.files = std::make_unique<StaticFiles>(s.options.contentDir);
  s.routes();
  if (s.options.port == 0) {
    s.port = s.http.bind_to_any_port(s.options.host);
  } else {
    s.port = s.http.bind_to_port(s.options.host, s.options.port) ? s.options.port : -1;
  }
  if (s.port <= 0) {
    error = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port);
    return false;
  }
  if (!s.settings.writeClientSettings(s.options.dataDir / "client-settings.json", s.baseUrl(), error)) {
    s.http.stop();
    return false;
  }
  s.log->note("listening on " + s.baseUrl() + ", content " + s.options.contentDir.string());
  s.thread = std::thread([&s] { s.http.listen_after_bind(); });
  // Until the accept loop runs, stop() would not reach it.
  for (int i = 0; i < 5000 && !s.http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void LocalServer::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->http.stop();
  impl_->thread.join();
  impl_->log->note("stopped");
}

int LocalServer::port() const { return impl_->port; }
std::string LocalServer::baseUrl() const { return impl_->baseUrl(); }
const ServerSettings& LocalServer::settings() const { return impl_->settings; }
ServerDatabase& LocalServer::database() { return *impl_->database; }

}  // namespace tavemo::server
