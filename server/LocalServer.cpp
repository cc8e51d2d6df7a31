#include "server/LocalServer.h"

#include <httplib.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Utf8.h"
#include "protocol/UrlEscaping.h"
#include "server/catalog/ServerContent.h"
#include "server/http/ConnectionWatch.h"
#include "server/http/RequestLog.h"
#include "server/http/SignedRequest.h"
#include "server/http/StaticFiles.h"
#include "server/http/WorkerPool.h"
#include "server/methods/MethodTable.h"
#include "server/methods/MobilePages.h"
#include "server/methods/Packet.h"
#include "server/rules/FeedbackStore.h"
#include "server/rules/PasswordHash.h"
#include "server/rules/PasswordReset.h"

#ifndef TAVEMO_SERVER_CONTENT_DIR
#define TAVEMO_SERVER_CONTENT_DIR "server/content"
#endif

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEndpointPath = "/request/";
constexpr std::size_t kMaxBody = LocalServer::kMaxBody;
constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr std::size_t kMaxResetForm = 4096;

constexpr const char* kMalformed = "请求格式错误";
constexpr const char* kNoMethod = "缺少接口方法";
constexpr const char* kUnknownMethod = "未知的接口方法";
constexpr const char* kNotCacheable = "该接口不接受缓存请求";
constexpr const char* kBadUser = "用户验证失败，请重新登录";
constexpr const char* kNeedsUser = "请先登录";
constexpr const char* kNotYet = "该功能暂未开放";
constexpr const char* kInternal = "服务器内部错误，请稍后再试";
constexpr const char* kTooLarge = "上传的内容太多，请分几次上传";
constexpr const char* kNotAForm = "上传的内容必须是表单";
constexpr const char* kWrongPage = "这个链接不是为这个页面签发的";
constexpr const char* kFeedbackTooLong = "反馈内容太长了，请精简后再提交";
constexpr const char* kEmptyFeedback = "请先写下您的意见再提交";
// How long a feedback form stays good after its page was opened: writing takes a while.
constexpr int kFeedbackFormSeconds = 60 * 60;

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

// Set while a connection the worker queue had no room for is served on the accepting
// thread: its one request is answered 503 and the connection closed.
thread_local bool turningAway = false;

LogEntry entryFor(const httplib::Request& req) {
  LogEntry entry;
  entry.peer = req.remote_addr;
  entry.httpMethod = req.method;
  entry.path = pathOf(req.target);
  return entry;
}

// Reads a request body of at most `limit` bytes into `body`, or (with `body` null) reads
// and drops it so the connection stays usable, in fixed-size pieces either way: nothing
// of a refused request is kept. False when the body is larger or cannot be read.
bool readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::string* body,
              std::size_t limit = kMaxBody) {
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

// Far above the largest picture or data file the host serves.
constexpr std::size_t kServedFileLimit = 64 << 20;

// The file's bytes into `body` (empty when it cannot be read) and its first bytes.
std::string readHead(const fs::path& file, std::string& body) {
  std::error_code ec;
  body = platform::FileSystem::current().read(file, kServedFileLimit, ec).value_or(std::string());
  return body.substr(0, 16);
}

}  // namespace

struct LocalServer::Impl {
  Options options;
  ServerSettings settings;
  std::unique_ptr<ServerDatabase> database;
  std::unique_ptr<RequestLog> log;
  std::unique_ptr<RequestVerifier> verifier;
  std::unique_ptr<RequestVerifier> formVerifier;  // the feedback form's post
  std::unique_ptr<StaticFiles> files;
  std::unique_ptr<ServerContent> content;
  std::filesystem::path contentRoot;  // canonical, for the fetch counts' keys
  mutable std::mutex fetchesMutex;
  std::map<std::string, std::size_t> fetches;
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

  static std::string peerOf(const httplib::Request& req) {
    return req.remote_addr + ":" + std::to_string(req.remote_port);
  }

  // Checks the signature (which covers the query only), the method and the user, and only
  // then calls `readForm` for a post: no body is read for a request refused on those.
  Json answer(const httplib::Request& req, LogEntry& entry,
              const std::function<std::optional<Json>(std::map<std::string, std::string>&)>& readForm) {
    auto query = queryOf(req.target);
    if (!query) return failurePacket(kMalformed);
    RequestVerifier::Verdict verdict = verifier->verify(*query);
    if (!verdict.request) return failurePacket(verdict.failure);
    const SignedRequest& request = *verdict.request;
    entry.apiMethod = request.method;
    entry.uid = request.uid;

    const MethodEntry* method = findMethod(request.method);
    if (!method) return failurePacket(request.method.empty() ? kNoMethod : kUnknownMethod);
    if (request.cacheable() && !method->acceptsCacheable) return failurePacket(kNotCacheable);
    if (request.hasUser()) {
      if (const char* refusal = userRefusal(request)) return failurePacket(refusal);
    } else if (method->requiresUser) {
      return failurePacket(kNeedsUser);
    }
    if (method->needsContent && !content) return failurePacket(kNotYet);

    std::map<std::string, std::string> form;
    if (readForm)
      if (auto refusal = readForm(form)) return *refusal;

    auto instant = platform::Clock::currentTime();
    UpdateOffer update{settings.currentVersion, settings.updateLink, settings.updateMessage};
    RequestContext context{request,   form,  *database, update, baseUrl(), timestampText(instant), instant,
                           options.dataDir, options.contentDir, passwordIterations(), content.get()};
    Json packet;
    method->handler(context, packet);
    return packet;
  }

  // Why a request signed with a user does not stand for that account, or null when it does.
  const char* userRefusal(const SignedRequest& request) {
    if (!parseInteger(request.uid)) return kBadUser;  // no account's id (nor one to compare with the column)
    auto rows = database->query("SELECT usecret FROM accounts WHERE uid = ?", {request.uid});
    if (!rows) return kInternal;
    const std::string stored = rows->empty() ? std::string() : rows->front().at("usecret");
    bool matches = !stored.empty() && stored.size() == request.usecret.size() &&
                   CRYPTO_memcmp(stored.data(), request.usecret.data(), stored.size()) == 0;
    return matches ? nullptr : kBadUser;
  }

  // Checks a page's signed fields as the endpoint checks a request, and that they were
  // signed for this page; the refusal's text, or nothing with `request` filled.
  std::optional<std::string> pageRefusal(const RequestVerifier& checker, const RequestVerifier::Fields& fields,
                                         const MobilePages::Page& page, LogEntry& entry, SignedRequest& request) {
    RequestVerifier::Verdict verdict = checker.verifyFields(fields);
    if (!verdict.request) return verdict.failure;
    entry.apiMethod = verdict.request->method;
    entry.uid = verdict.request->uid;
    if (verdict.request->method != page.method) return std::string(kWrongPage);
    // A page link is one-time: the day-stable form would outlive a sign-out.
    if (verdict.request->cacheable()) return std::string(kNotCacheable);
    if (verdict.request->hasUser())
      if (const char* refusal = userRefusal(*verdict.request)) return std::string(refusal);
    request = std::move(*verdict.request);
    return std::nullopt;
  }

  void sendPage(httplib::Response& res, LogEntry& entry, int status, const std::string& html,
                std::chrono::steady_clock::time_point started, const std::string& refusal = {}) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, "text/html; charset=utf-8");
    entry.outcome = refusal.empty() ? "page" : "refused: " + refusal;
    entry.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log->write(entry);
  }

  // A page opened from a signed link; the feedback page's form carries the link's fields on.
  void mobilePage(const httplib::Request& req, httplib::Response& res, const MobilePages::Page& page) {
    auto started = std::chrono::steady_clock::now();
    LogEntry entry = entryFor(req);
    auto fields = RequestVerifier::queryFields(queryOf(req.target).value_or(""));
    SignedRequest request;
    std::optional<std::string> refusal =
        fields ? pageRefusal(*verifier, *fields, page, entry, request) : std::optional<std::string>(kMalformed);
    if (refusal) return sendPage(res, entry, 403, MobilePages::refusal(*refusal), started, *refusal);
    RequestVerifier::Fields carried;
    for (const std::string& name : RequestVerifier::signedFieldNames())
      if (auto it = fields->find(name); it != fields->end()) carried.insert(*it);
    sendPage(res, entry, 200, MobilePages::page(page, carried, settings.currentVersion), started);
  }

  // The feedback form's post: the signed fields it carries are checked again (with the
  // form's longer lifetime), then the feedback is stored with the account they name.
  void feedbackPost(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    auto started = std::chrono::steady_clock::now();
    LogEntry entry = entryFor(req);
    auto refuse = [&](int status, const char* why) { sendPage(res, entry, status, MobilePages::refusal(why), started, why); };
    if (!req.get_header_value("Content-Type").starts_with(kFormType)) {
      readBody(req, reader, nullptr);
      return refuse(400, kNotAForm);
    }
    std::string body;
    if (!readBody(req, reader, &body, MobilePages::kMaxFeedbackForm)) return refuse(413, kFeedbackTooLong);
    auto form = formFields(body);
    if (!form) return refuse(400, kMalformed);
    RequestVerifier::Fields signedFields;
    for (const std::string& name : RequestVerifier::signedFieldNames())
      if (auto it = form->find(name); it != form->end()) signedFields.insert(*it);
    SignedRequest request;
    const MobilePages::Page& page = *MobilePages::pageAt(MobilePages::kFeedbackPath);
    if (auto refusal = pageRefusal(*formVerifier, signedFields, page, entry, request))
      return sendPage(res, entry, 403, MobilePages::refusal(*refusal), started, *refusal);

    Feedback feedback;
    feedback.uid = request.hasUser() ? request.uid : std::string();
    // Browsers send a text area's line breaks as CR LF; one form is kept whatever sent them.
    const std::string& typed = (*form)["content"];
    for (std::size_t i = 0; i < typed.size(); ++i)
      if (typed[i] != '\r') feedback.content += typed[i];
      else if (i + 1 == typed.size() || typed[i + 1] != '\n') feedback.content += '\n';
    feedback.contact = trim((*form)["contact"]);
    if (!platform::isValidUtf8(feedback.content) || !platform::isValidUtf8(feedback.contact)) return refuse(400, kMalformed);
    if (trim(feedback.content).empty())
      return sendPage(res, entry, 200, MobilePages::feedbackForm(signedFields, kEmptyFeedback, {}, feedback.contact),
                      started);
    feedback.created = timestampText(platform::Clock::currentTime());
    if (!FeedbackStore(*database).add(feedback)) return refuse(500, kInternal);
    sendPage(res, entry, 200, MobilePages::thanks(feedback), started);
  }

  int passwordIterations() const {
    return options.passwordIterations > 0 ? options.passwordIterations : PasswordHash::kDefaultIterations;
  }

  void respond(const httplib::Request& req, httplib::Response& res,
               const std::function<std::optional<Json>(std::map<std::string, std::string>&)>& readForm) {
    auto started = std::chrono::steady_clock::now();
    LogEntry entry = entryFor(req);
    Json packet;
    try {
      packet = answer(req, entry, readForm);
    } catch (const std::exception&) {
      packet = failurePacket(kInternal);
    }
    res.status = 200;
    std::string text = jsonText(packet);
    entry.outcome = stringForKey(packet, "status");
    if (entry.outcome == "failure") entry.outcome += ": " + stringForKey(packet, "status_msg");
    const char* type = "application/json; charset=utf-8";
    switch (options.answerFault ? options.answerFault(entry.apiMethod) : AnswerFault::None) {
      case AnswerFault::None:
        res.set_content(text, type);
        break;
      case AnswerFault::Truncated:
        res.set_content(text.substr(0, text.size() / 2), type);
        entry.outcome += " (answer truncated)";
        break;
      case AnswerFault::Dropped:
        // A provider that gives nothing makes the library close the connection after the headers.
        res.set_content_provider(text.size(), type, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        entry.outcome += " (answer dropped)";
        break;
    }
    entry.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log->write(entry);
  }

  void endpoint(const httplib::Request& req, httplib::Response& res) { respond(req, res, nullptr); }

  // A form post: its body is taken only after the signature holds, and never beyond kMaxBody.
  void postEndpoint(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    bool bodyTaken = false;
    respond(req, res, [&](std::map<std::string, std::string>& form) -> std::optional<Json> {
      bodyTaken = true;
      bool hasBody = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos ||
                     (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
      if (hasBody && !req.get_header_value("Content-Type").starts_with(kFormType)) {
        readBody(req, reader, nullptr);
        return failurePacket(kNotAForm);
      }
      std::string body;
      if (!readBody(req, reader, &body)) return failurePacket(kTooLarge);
      auto fields = formFields(body);
      if (!fields) return failurePacket(kMalformed);
      form = std::move(*fields);
      return std::nullopt;
    });
    // Refused before the body was looked at: drop it unread.
    if (!bodyTaken) readBody(req, reader, nullptr);
    // Reading past the bound sets the library's own status; the packet says what happened.
    res.status = 200;
  }

  // The page a reset mail links to, and its form's answer.
  void resetPage(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    auto started = std::chrono::steady_clock::now();
    LogEntry entry = entryFor(req);
    PasswordReset reset(*database, options.dataDir, baseUrl());
    auto now = platform::Clock::currentTime();
    std::string page;
    if (!reader) {
      page = reset.page(req.get_param_value("token"), now);
    } else {
      std::string body;
      std::map<std::string, std::string> fields;
      if (req.get_header_value("Content-Type").starts_with(kFormType) && readBody(req, *reader, &body, kMaxResetForm)) {
        if (auto parsed = formFields(body)) fields = std::move(*parsed);
      } else {
        readBody(req, *reader, nullptr);
      }
      auto field = [&](const char* name) {
        auto it = fields.find(name);
        return it == fields.end() ? std::string() : it->second;
      };
      page = reset.complete(field("token"), field("password"), field("repassword"), now, passwordIterations());
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(page, "text/html; charset=utf-8");
    entry.outcome = "page";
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
      if (req.method == "GET") {
        std::string key = "/" + lookup.file.lexically_relative(contentRoot).generic_string();
        std::lock_guard<std::mutex> lock(fetchesMutex);
        ++fetches[key];
      }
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
    // Before any body is read: only GET and HEAD anywhere, and POST to the endpoint.
    // HEAD not on the endpoint and the reset page, where it would run a method.
    http->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (watch) watch->requestBegun(peerOf(req));
      if (turningAway) {
        res.status = 503;
        res.set_header("Connection", "close");
        res.set_header("Retry-After", "1");
        res.set_content("busy\n", "text/plain; charset=utf-8");
        LogEntry entry = entryFor(req);
        entry.httpStatus = 503;
        entry.outcome = "busy";
        log->write(entry);
        return httplib::Server::HandlerResponse::Handled;
      }
      bool dynamic = req.path == kEndpointPath || req.path == PasswordReset::kPagePath;
      bool served = req.method == "GET" || (req.method == "HEAD" && !dynamic) ||
                    (req.method == "POST" && (dynamic || req.path == MobilePages::kFeedbackPath));
      if (served) return httplib::Server::HandlerResponse::Unhandled;
      res.status = req.method == "POST" ? 404 : 405;
      if (res.status == 405) res.set_header("Allow", dynamic ? "GET, POST" : "GET, HEAD");
      res.set_header("Connection", "close");
      res.set_content("refused\n", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    });
    http->set_logger([this](const httplib::Request& req, const httplib::Response&) {
      if (watch) watch->requestEnded(peerOf(req));
    });
    http->Get(kEndpointPath, [this](const httplib::Request& req, httplib::Response& res) { endpoint(req, res); });
    http->Post(kEndpointPath, [this](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) { postEndpoint(req, res, reader); });
    http->Get(PasswordReset::kPagePath,
             [this](const httplib::Request& req, httplib::Response& res) { resetPage(req, res, nullptr); });
    http->Post(PasswordReset::kPagePath, [this](const httplib::Request& req, httplib::Response& res,
                                              const httplib::ContentReader& reader) { resetPage(req, res, &reader); });
    for (const MobilePages::Page& page : MobilePages::pages())
      http->Get(page.path, [this, &page](const httplib::Request& req, httplib::Response& res) { mobilePage(req, res, page); });
    http->Post(MobilePages::kFeedbackPath, [this](const httplib::Request& req, httplib::Response& res,
                                                  const httplib::ContentReader& reader) { feedbackPost(req, res, reader); });
    http->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { staticFile(req, res); });
    http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content(jsonText(failurePacket(kInternal)), "application/json; charset=utf-8");
    });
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
  s.verifier = std::make_unique<RequestVerifier>(s.settings.appKey, s.settings.appSecret,
                                                 s.settings.timestampWindowSeconds,
                                                 [] { return platform::Clock::currentTime(); });
  s.formVerifier = std::make_unique<RequestVerifier>(s.settings.appKey, s.settings.appSecret,
                                                     std::max(s.settings.timestampWindowSeconds, kFeedbackFormSeconds),
                                                     [] { return platform::Clock::currentTime(); });
  s.files = std::make_unique<StaticFiles>(s.options.contentDir);
  s.contentRoot = fs::weakly_canonical(s.options.contentDir, ec);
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
  std::lock_guard<std::mutex> lock(impl_->fetchesMutex);
  return impl_->fetches;
}

std::size_t LocalServer::fileFetchCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->fetchesMutex);
  auto found = impl_->fetches.find(path);
  return found == impl_->fetches.end() ? 0 : found->second;
}

}  // namespace tavemo::server
