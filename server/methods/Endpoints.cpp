/*
 * Turns a parsed request into its answer or into a continuation that runs once the body has been
 * read. Requests that pass the head check are routed by path and verb. Calls to the endpoint path
 * go through admit, run, dispatch and packetAnswer, while signed pages and the feedback form go
 * through pageRefusal and end in page. A Started value travels by copy or move along each route,
 * so the log entry written at the end carries the whole duration. The prune time is an atomic and
 * the fetch counts sit behind a mutex, because request threads share both.
 */
#include "server/methods/Endpoints.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>

#include "common/Json.h"
#include "common/Limits.h"
#include "common/TextConventions.h"
#include "common/URLFormat.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Utf8.h"
#include "protocol/RequestSignature.h"
#include "server/methods/MethodTable.h"
#include "server/methods/Packet.h"
#include "server/rules/Digest.h"
#include "server/rules/EpochSeconds.h"
#include "server/rules/FeedbackStore.h"
#include "server/rules/FloodCounter.h"
#include "server/rules/LoginThrottle.h"
#include "server/rules/PasswordHash.h"
#include "server/rules/PasswordReset.h"
#include "server/rules/ReplayGuard.h"

namespace tavemo::server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
constexpr const char* kTextType = "text/plain; charset=utf-8";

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
constexpr const char* kTooMuchFeedback = "反馈提交得太频繁，";
constexpr const char* kUsedAlready = "这个请求已经用过了，请重试";
constexpr const char* kNotStored = "服务器暂时无法保存，请稍后再试";
// How long a feedback form stays good after its page was opened: writing takes a while.
constexpr int kFeedbackFormSeconds = 60 * 60;
// Far above the largest picture or data file the host serves.
constexpr std::size_t kServedFileLimit = 64 << 20;
// How often the records of used requests, flood counts and failed logins are pruned.
constexpr std::int64_t kPruneSeconds = 60;

// application/x-www-form-urlencoded; nothing for undecodable or repeated fields.
std::optional<std::map<std::string, std::string>> formFields(const std::string& body) {
  // Empty pieces are skipped and a name without "=" gets an empty value, so "a=1&&b" gives a="1"
  // and b="". A repeated name such as "a=1&a=2" makes emplace fail and rejects the whole body, so
  // no caller has to decide which value counts.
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

// Compared as a prefix, so a header with parameters, such as "; charset=utf-8" after the type,
// still counts as a form.
bool isForm(const HttpRequest& request) { return request.header("Content-Type").starts_with(kFormType); }

// The fields of a signed request among `fields`.
RequestVerifier::Fields signedFieldsOf(const std::map<std::string, std::string>& fields) {
  // Picking by the verifier's own names keeps typed fields such as content and contact out of the
  // signature check and out of the hidden fields carried to the next form.
  RequestVerifier::Fields found;
  for (const std::string& name : RequestVerifier::signedFieldNames())
    if (auto it = fields.find(name); it != fields.end()) found.insert(*it);
  return found;
}

HttpResponse internalError() {
  HttpResponse response;
  response.status = 500;
  response.setContent(jsonText(failurePacket(kInternal)), kJsonType);
  return response;
}

// Until when a one-time request signed at `timestamp` could still be accepted.
std::chrono::system_clock::time_point acceptedUntil(const std::string& timestamp, int windowSeconds) {
  // With a window of 300 seconds, a request signed at 12:00:00 gives 12:05:01; the extra second
  // keeps the record from expiring at the very edge of the window. A timestamp that does not parse
  // counts from the current time.
  auto sent = RequestSignature::parseRequestTime(timestamp).value_or(platform::Clock::currentTime());
  return sent + std::chrono::seconds(windowSeconds + 1);
}

// An answer, or a promise whose answer is guarded the same way: a fault in the endpoint
// logic is a 500, never a dropped connection.
HttpResponse guarded(const std::function<HttpResponse()>& answer) {
  HttpResponse response;
  try {
    response = answer();
  } catch (const std::exception&) {
    return internalError();
  }
  // The capture moves the old continuation into the new lambda before the assignment replaces it.
  // Wrapping again through guarded also covers a continuation that itself asks for a body.
  if (response.wantsBody())
    response.afterBodyRead = [then = std::move(response.afterBodyRead)](RequestBody body) {
      return guarded([&] { return then(std::move(body)); });
    };
  return response;
}

}  // namespace

// When a request began and what its log entry says so far.
struct Endpoints::Started {
  // A steady clock keeps the measured duration right when the system time is adjusted. Copies keep
  // the original start, so the time spent waiting for a body is counted too.
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
  LogEntry entry;

  explicit Started(const HttpRequest& request) {
    entry.peer = request.client;
    entry.httpMethod = request.method;
    entry.path = request.path;
  }
  void finish(RequestLog& log) {
    entry.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - at).count();
    log.write(entry);
  }
};

// A signed request that passed every check of its head.
struct Endpoints::Admission {
  // Check this first: when it is set, the members below may be only partly filled and method may
  // be null. When it is empty, method points to an entry.
  std::optional<Json> refusal;
  SignedRequest request;
  std::string sign;  // its signature, which tells one request from another
  const MethodEntry* method = nullptr;
};

// The later initializers read config_, not the parameter, which has been moved from by then.
// Members are initialized in declaration order, so config_ must stay declared ahead of the
// verifiers, files_ and contentRoot_. With a window of 300 seconds, formVerifier_ accepts forms
// for 3600; a configured window above an hour applies to both verifiers.
Endpoints::Endpoints(Config config, ServerDatabase& database, RequestLog& log, const ServerContent* content)
    : config_(std::move(config)),
      database_(database),
      log_(log),
      content_(content),
      verifier_(config_.appKey, config_.appSecret, config_.timestampWindowSeconds,
                [] { return platform::Clock::currentTime(); }),
      formVerifier_(config_.appKey, config_.appSecret, std::max(config_.timestampWindowSeconds, kFeedbackFormSeconds),
                    [] { return platform::Clock::currentTime(); }),
      files_(config_.contentDir),
      contentRoot_([this] {
        // The error_code overload gives an empty path on failure instead of throwing out of the
        // constructor.
        std::error_code ec;
        return fs::weakly_canonical(config_.contentDir, ec);
      }()) {}

// Zero or a negative setting means the built-in default, so handlers and the reset page get a
// positive count from any configuration as long as that default is positive.
int Endpoints::passwordIterations() const {
  return config_.passwordIterations > 0 ? config_.passwordIterations : PasswordHash::kDefaultIterations;
}

std::optional<HttpResponse> Endpoints::refusal(const HttpRequest& request) {
  const std::string& path = request.path;
  bool dynamic = path == kEndpointPath || path == PasswordReset::kPagePath;
  const std::string& method = request.method;
  bool served = method == "GET" || (method == "HEAD" && !dynamic) ||
                (method == "POST" && (dynamic || path == MobilePages::kFeedbackPath));
  if (served) return std::nullopt;
  HttpResponse response;
  // A POST to a picture's path is 404, since the verb is known but nothing there takes it; DELETE,
  // or HEAD on "/request/", is 405. Allow then lists "GET, POST" for the two dynamic paths and
  // "GET, HEAD" elsewhere.
  response.status = method == "POST" ? 404 : 405;
  if (response.status == 405) response.setHeader("Allow", dynamic ? "GET, POST" : "GET, HEAD");
  response.closeConnection = true;
  response.setContent("refused\n", kTextType);
  return response;
}

// Pruning happens inside guarded as well, so an exception from it becomes a 500 for this request.
HttpResponse Endpoints::handle(const HttpRequest& request) {
  if (auto refused = refusal(request)) return *refused;
  return guarded([&] {
    pruneWhenDue();
    return route(request);
  });
}

void Endpoints::pruneWhenDue() {
  const auto now = platform::Clock::currentTime();
  // Starts at 0, so the first request prunes. If two threads both load 1000 at second 1000, one
  // exchanges it for 1060 and prunes; the other's exchange fails because the value has changed,
  // and it goes straight on to its own request.
  std::int64_t due = nextPrune_.load();
  // One request thread prunes; the others go on.
  if (epochSeconds(now) < due || !nextPrune_.compare_exchange_strong(due, epochSeconds(now) + kPruneSeconds)) return;
  ReplayGuard(database_).prune(now);
  FloodCounter(database_).prune(now);
  LoginThrottle(database_, config_.limits).prune(now);
}

HttpResponse Endpoints::route(const HttpRequest& request) {
  const bool post = request.method == "POST";
  if (request.path == kEndpointPath) return post ? signedPost(request) : signedRequest(request);
  if (request.path == PasswordReset::kPagePath) return resetPage(request);
  // No path check is needed: refusal has turned away posts to other paths, and the two dynamic
  // paths are handled above. Allowing POST on a further path there without a branch here would
  // treat it as feedback.
  if (post) return feedbackPost(request);
  if (const MobilePages::Page* page = MobilePages::pageAt(request.path)) return mobilePage(request, *page);
  return staticFile(request);
}

// Checks the signature (which covers the query only), the method and the user: all of it
// before any body is read.
Endpoints::Admission Endpoints::admit(const std::optional<std::string>& query, LogEntry& entry) {
  // The checks run from the signature outwards, and the first that fails decides the answer. The
  // refuse helper keeps what has been filled in so far.
  Admission admitted;
  auto refuse = [&](const std::string& why) {
    admitted.refusal = failurePacket(why);
    return admitted;
  };
  if (!query) return refuse(kMalformed);
  RequestVerifier::Verdict verdict = verifier_.verify(*query);
  if (!verdict.request) return refuse(verdict.failure);
  admitted.request = std::move(*verdict.request);
  admitted.sign = RequestVerifier::queryFields(*query).value_or(RequestVerifier::Fields())["sign"];
  const SignedRequest& request = admitted.request;
  // Filled in only after the signature holds, and before the remaining checks, so a refusal for an
  // unknown method or a bad user is still logged with the method and uid it was signed for.
  entry.apiMethod = request.method;
  entry.uid = request.uid;

  admitted.method = findMethod(request.method);
  if (!admitted.method) return refuse(request.method.empty() ? kNoMethod : kUnknownMethod);
  if (request.cacheable() && !admitted.method->acceptsCacheable) return refuse(kNotCacheable);
  // A user named in the request is checked even when the method does not require one, so a handler
  // that sees hasUser() can rely on the secret having matched the account.
  if (request.hasUser()) {
    if (const char* refusal = userRefusal(request)) return refuse(refusal);
  } else if (admitted.method->requiresUser) {
    return refuse(kNeedsUser);
  }
  if (admitted.method->needsContent && !content_) return refuse(kNotYet);
  return admitted;
}

Json Endpoints::dispatch(const Admission& admitted, const std::map<std::string, std::string>& form,
                         const std::string& client) {
  // Read once, so the text timestamp and the time point given to the handler describe the same
  // instant. The context is built from locals and the caller's arguments, so it must not be kept
  // after the handler returns.
  auto instant = platform::Clock::currentTime();
  UpdateOffer update{config_.currentVersion, config_.updateLink, config_.updateMessage};
  RequestContext context{admitted.request,  form,        database_,  update, config_.baseUrl, timestampText(instant),
                         instant,           config_.dataDir, config_.contentDir, passwordIterations(), content_,
                         client,            admitted.request.uuid, config_.limits};
  Json packet;
  admitted.method->handler(context, packet);
  return packet;
}

// A one-time request is known by its method and signature, and where a repeat gets the first
// answer by its body too: the signature covers no body, so an upload with other rows signed
// in the same second is a request of its own.
Json Endpoints::run(const Admission& admitted, const std::map<std::string, std::string>& form, const std::string& body,
                    const std::string& client) {
  const SignedRequest& request = admitted.request;
  const Repeat repeat = admitted.method->repeat;
  // These requests skip the replay records altogether: their handler runs again each time they
  // come, so it has to tolerate repetition.
  if (request.cacheable() || repeat == Repeat::Answered) return dispatch(admitted, form, client);
  ReplayGuard guard(database_);
  // The record has to last as long as the verifier could accept the same signature; with a shorter
  // life, a repeat would run as a new request.
  const auto expires = acceptedUntil(request.timestamp, config_.timestampWindowSeconds);
  const std::string account = request.hasUser() ? request.uid : std::string();
  if (repeat == Repeat::Refused) {
    // The body is left out of this key, so the same signed query with another body still counts as
    // used. The claim is taken before the handler runs, and nothing here gives it back if the
    // handler then reports failure.
    switch (guard.claim(sha256Hex({request.method, admitted.sign}), account, expires)) {
      case ReplayGuard::Claim::First:
        return dispatch(admitted, form, client);
      case ReplayGuard::Claim::Repeat:
        return failurePacket(kUsedAlready);
      case ReplayGuard::Claim::Failed:
        return failurePacket(kInternal);
    }
  }
  // The same query and body give the same key, while a changed body gives a new one. The flag
  // beside the text is true only when the packet's status is "success", which tells the guard a
  // completed change from a refusal.
  auto outcome = guard.once(sha256Hex({request.method, admitted.sign, body}), account, expires, [&] {
    Json packet = dispatch(admitted, form, client);
    return ReplayGuard::Answer{jsonText(packet), stringForKey(packet, "status") == "success"};
  });
  // No text: neither the change nor its answer could be kept.
  auto packet = outcome.text ? parseJson(*outcome.text) : std::nullopt;
  return packet ? *packet : failurePacket(kNotStored);
}

// Why a request signed with a user does not stand for that account, or null when it does.
const char* Endpoints::userRefusal(const SignedRequest& request) {
  if (!parseInteger(request.uid)) return kBadUser;  // no account's id (nor one to compare with the column)
  // A failed query is reported as an internal error rather than a bad user, so a database problem
  // does not tell people to sign in again.
  auto rows = database_.query("SELECT usecret FROM accounts WHERE uid = ?", {request.uid});
  if (!rows) return kInternal;
  // An unknown account and one with an empty secret both end up as an empty string, which never
  // matches, even when the request's own secret is empty.
  const std::string stored = rows->empty() ? std::string() : rows->front().at("usecret");
  // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // buffers. Its running time does not depend on where the first difference lies, unlike an
  // ordinary string comparison.
  bool matches = !stored.empty() && stored.size() == request.usecret.size() &&
                 CRYPTO_memcmp(stored.data(), request.usecret.data(), stored.size()) == 0;
  return matches ? nullptr : kBadUser;
}

HttpResponse Endpoints::packetAnswer(Started started, const Json& packet) {
  HttpResponse response;
  response.setContent(jsonText(packet), kJsonType);
  LogEntry& entry = started.entry;
  entry.outcome = stringForKey(packet, "status");
  // The reason joins the status in the log, for example "failure: 请先登录".
  if (entry.outcome == "failure") entry.outcome += ": " + stringForKey(packet, "status_msg");
  // An unset answerFault is tested for first because calling an empty std::function throws. The
  // method has already run by now, so a fault spoils the answer but not the change it reports.
  response.fault = config_.answerFault ? config_.answerFault(entry.apiMethod) : HttpResponse::Fault::None;
  if (response.fault == HttpResponse::Fault::Truncated) entry.outcome += " (answer truncated)";
  if (response.fault == HttpResponse::Fault::Dropped) entry.outcome += " (answer dropped)";
  started.finish(log_);
  return response;
}

// Exceptions are caught here although guarded would catch them too: this way the answer is still a
// failure packet and passes through packetAnswer, which writes the log entry.
HttpResponse Endpoints::signedRequest(const HttpRequest& request) {
  Started started(request);
  Json packet;
  try {
    Admission admitted = admit(request.query, started.entry);
    packet = admitted.refusal ? *admitted.refusal : run(admitted, {}, {}, request.client);
  } catch (const std::exception&) {
    packet = failurePacket(kInternal);
  }
  return packetAnswer(std::move(started), packet);
}

// A form post: its body is taken only after the head holds, and never beyond its bound.
HttpResponse Endpoints::signedPost(const HttpRequest& request) {
  Started started(request);
  std::optional<Admission> admitted;
  try {
    admitted = admit(request.query, started.entry);
  } catch (const std::exception&) {
    return packetAnswer(std::move(started), failurePacket(kInternal));
  }
  if (admitted->refusal) return packetAnswer(std::move(started), *admitted->refusal);
  // A POST without a body needs no content type.
  if (request.hasBody() && !isForm(request)) return packetAnswer(std::move(started), failurePacket(kNotAForm));
  // The continuation runs after this call has returned, so it holds copies of what it needs from
  // the request rather than a reference. It also holds this, so the Endpoints object must outlive
  // pending bodies.
  return HttpResponse::afterBody(
      config_.maxBody, [this, started, admitted = std::move(*admitted), client = request.client](RequestBody body) {
        Json packet;
        try {
          // Only a whole body is parsed, because a cut-off one could still look like a valid form
          // with rows missing. Anything else that is not too large ends as malformed.
          auto fields = body.status == RequestBody::Status::Whole ? formFields(body.bytes) : std::nullopt;
          if (body.status == RequestBody::Status::TooLarge) packet = failurePacket(kTooLarge);
          else if (!fields) packet = failurePacket(kMalformed);
          else packet = run(admitted, *fields, body.bytes, client);
        } catch (const std::exception&) {
          packet = failurePacket(kInternal);
        }
        return packetAnswer(started, packet);
      });
}

// Checks a page's signed fields as the endpoint checks a request, and that they were
// signed for this page; the refusal's text, or nothing with `request` filled.
std::optional<std::string> Endpoints::pageRefusal(const RequestVerifier& checker, const RequestVerifier::Fields& fields,
                                                  const MobilePages::Page& page, LogEntry& entry,
                                                  SignedRequest& request) {
  // The caller picks the checker, and with it the lifetime: verifier_ when a link is opened,
  // formVerifier_ when the feedback form comes back.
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

// These pages can carry signed fields or a reset form, so no-store tells browsers and proxies to
// keep no copy. An empty refusal is logged as "page", even where the HTML itself reports a
// problem.
HttpResponse Endpoints::page(Started started, int status, const std::string& html, const std::string& refusal) {
  HttpResponse response;
  response.status = status;
  response.setHeader("Cache-Control", "no-store");
  response.setContent(html, kHtmlType);
  started.entry.outcome = refusal.empty() ? "page" : "refused: " + refusal;
  started.finish(log_);
  return response;
}

// A page opened from a signed link; the feedback page's form carries the link's fields on.
HttpResponse Endpoints::mobilePage(const HttpRequest& request, const MobilePages::Page& shown) {
  Started started(request);
  // A missing query is treated as an empty one and left to the same checks as any other.
  auto fields = RequestVerifier::queryFields(request.query.value_or(""));
  SignedRequest signedRequest;
  std::optional<std::string> refusal = fields ? pageRefusal(verifier_, *fields, shown, started.entry, signedRequest)
                                              : std::optional<std::string>(kMalformed);
  if (refusal) return page(std::move(started), 403, MobilePages::refusal(*refusal), *refusal);
  return page(std::move(started), 200, MobilePages::page(shown, signedFieldsOf(*fields), config_.currentVersion));
}

// The feedback form's post: the signed fields it carries are checked again (with the
// form's longer lifetime), then the feedback is stored with the account they name.
HttpResponse Endpoints::feedbackPost(const HttpRequest& request) {
  Started started(request);
  if (!isForm(request)) return page(std::move(started), 400, MobilePages::refusal(kNotAForm), kNotAForm);
  return HttpResponse::afterBody(config_.maxFeedbackForm, [this, started, client = request.client](RequestBody body) {
    if (body.status == RequestBody::Status::TooLarge)
      return page(started, 413, MobilePages::refusal(kFeedbackTooLong), kFeedbackTooLong);
    auto form = body.status == RequestBody::Status::Whole ? formFields(body.bytes) : std::nullopt;
    if (!form) return page(started, 400, MobilePages::refusal(kMalformed), kMalformed);
    return feedbackForm(started, *form, body.bytes, client);
  });
}

// Runs in order: signature and account, text clean-up, blank and size checks, then the flood
// counts and storing inside one guarded step. A form turned back before that step uses up neither
// a flood count nor a replay record.
HttpResponse Endpoints::feedbackForm(Started started, const std::map<std::string, std::string>& form,
                                     const std::string& body, const std::string& client) {
  // Moves started away, so a call must be the last use of it; the calls below return at once.
  auto refuse = [&](int status, const std::string& why) {
    return page(std::move(started), status, MobilePages::refusal(why), why);
  };
  RequestVerifier::Fields signedFields = signedFieldsOf(form);
  SignedRequest request;
  // Dereferenced without a test, so MobilePages must keep a page at kFeedbackPath.
  const MobilePages::Page& feedbackPage = *MobilePages::pageAt(MobilePages::kFeedbackPath);
  if (auto refusal = pageRefusal(formVerifier_, signedFields, feedbackPage, started.entry, request))
    return refuse(403, *refusal);

  Feedback feedback;
  feedback.uid = request.hasUser() ? request.uid : std::string();
  // Browsers send a text area's line breaks as CR LF; one form is kept whatever sent them.
  auto field = [&](const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  const std::string typed = field("content");
  // A CR directly before LF is dropped and a lone CR becomes LF: "a\r\nb\rc" is kept as "a\nb\nc".
  for (std::size_t i = 0; i < typed.size(); ++i)
    if (typed[i] != '\r') feedback.content += typed[i];
    else if (i + 1 == typed.size() || typed[i + 1] != '\n') feedback.content += '\n';
  // The contact is stored trimmed. The content keeps its outer spaces and is trimmed only for the
  // blank test below.
  feedback.contact = trim(field("contact"));
  // Valid text, and no control character but tabs and line breaks, as on every stored field.
  for (const std::string* text : {&feedback.content, &feedback.contact})
    if (!platform::isValidUtf8(*text) || !isStorableText(*text)) return refuse(400, kMalformed);
  // A blank message brings the form back with its signed fields and the typed contact, so it can
  // be sent again without opening a new link.
  if (trim(feedback.content).empty())
    return page(std::move(started), 200, MobilePages::feedbackForm(signedFields, kEmptyFeedback, {}, feedback.contact));
  const RequestLimits& limits = config_.limits;
  // Counts bytes after line breaks are unified, not characters: 100 Chinese characters of three
  // UTF-8 bytes each use 300. The form comes back with the typed text so it can be shortened.
  if (feedback.content.size() + feedback.contact.size() > static_cast<std::size_t>(limits.feedbackMaxBytes))
    return page(std::move(started), 413,
                MobilePages::feedbackForm(signedFields, kFeedbackTooLong, feedback.content, feedback.contact),
                kFeedbackTooLong);
  const auto now = platform::Clock::currentTime();
  feedback.created = timestampText(now);

  // The same post again (a browser or a front end sending it once more) gets the first thanks.
  const std::string link = signedFields["sign"];
  int status = 200;
  std::string refusal;
  // The body is part of the key, so one link can bring several different messages, bounded by the
  // feedbackPerLink count. The expiry uses the same maximum as formVerifier_; the two must change
  // together, or a form could still be accepted after its record has gone.
  auto outcome = ReplayGuard(database_).once(
      sha256Hex({MobilePages::kFeedbackPath, link, body}), feedback.uid,
      acceptedUntil(request.timestamp, std::max(config_.timestampWindowSeconds, kFeedbackFormSeconds)), [&] {
        // Two limits apply to each message: one for the link, and one for the account or, without
        // a user, for the client, so opening fresh links does not get round the second.
        std::vector<FloodCounter::Check> checks{{"feedbackPerLink", limits.feedbackPerLink, link}};
        if (request.hasUser()) checks.push_back({"feedbackPerAccount", limits.feedbackPerAccount, request.uid});
        else checks.push_back({"feedbackPerClient", limits.feedbackPerClient, client});
        FloodCounter::Verdict flood = FloodCounter(database_).count(checks, now);
        // Both are set afresh so that the result describes this run of the callback alone.
        status = 200;
        refusal.clear();
        if (flood.allowed && FeedbackStore(database_).add(feedback))
          return ReplayGuard::Answer{MobilePages::thanks(feedback), true};
        // Being allowed and still getting here means the store failed, so that is a 500, as is a
        // failed counter. Only a real excess is a 429 with the waiting time.
        status = flood.allowed || flood.failed() ? 500 : 429;
        refusal = status == 500 ? kInternal : kTooMuchFeedback + retryAfter(flood.waitSeconds);
        return ReplayGuard::Answer{MobilePages::refusal(refusal), false};
      });
  if (!outcome.text) return refuse(500, kInternal);
  // A repeat answers with the kept text and 200, leaving aside status and refusal, which belong to
  // a run of the callback.
  if (outcome.repeat) return page(std::move(started), 200, *outcome.text);
  return page(std::move(started), status, *outcome.text, refusal);
}

// The page a reset mail links to, and its form's answer.
HttpResponse Endpoints::resetPage(const HttpRequest& request) {
  Started started(request);
  // Mutable because it moves its own copy of started into page, so one copy of this lambda can
  // answer only once.
  auto answer = [this, started](const std::map<std::string, std::string>& fields) mutable {
    PasswordReset reset(database_, config_.dataDir, config_.baseUrl);
    auto field = [&](const char* name) {
      auto it = fields.find(name);
      return it == fields.end() ? std::string() : it->second;
    };
    // Fields that are absent arrive as empty strings, leaving complete to word the answer for an
    // incomplete form.
    std::string html = reset.complete(field("token"), field("password"), field("repassword"),
                                      platform::Clock::currentTime(), passwordIterations());
    return page(std::move(started), 200, html);
  };
  // This is a GET, since refusal turns HEAD away on this path. It shows the form for the token and
  // changes no password; that is left to the post.
  if (request.method != "POST") {
    PasswordReset reset(database_, config_.dataDir, config_.baseUrl);
    return page(std::move(started), 200, reset.page(request.queryParameter("token"), platform::Clock::currentTime()));
  }
  // A post that is not a form, or one too large to be one, is answered as an empty form.
  if (!isForm(request)) return answer({});
  return HttpResponse::afterBody(config_.maxResetForm, [answer](RequestBody body) mutable {
    std::optional<std::map<std::string, std::string>> fields;
    // A body that does not parse leaves fields unset, so it too is answered as an empty form.
    if (body.status == RequestBody::Status::Whole) fields = formFields(body.bytes);
    return answer(fields.value_or(std::map<std::string, std::string>()));
  });
}

HttpResponse Endpoints::staticFile(const HttpRequest& request) {
  Started started(request);
  HttpResponse response;
  StaticFiles::Lookup lookup = files_.resolve(request.path);
  if (lookup.status == 200) {
    std::error_code ec;
    std::string body = platform::FileSystem::current().read(lookup.file, kServedFileLimit, ec).value_or(std::string());
    // Worked out before the body is moved into the response, since it looks at the first 16 bytes;
    // a shorter file simply gives a shorter view.
    std::string type = StaticFiles::contentType(lookup.file, std::string_view(body).substr(0, 16));
    response.setContent(std::move(body), type);
    if (request.method == "GET") {
      // With a root of /srv/content, the file /srv/content/m/a.png is counted as "/m/a.png". The
      // relation is purely textual, which is why the root was made canonical beforehand.
      std::string key = "/" + lookup.file.lexically_relative(contentRoot_).generic_string();
      // Taken only around the increment, so reading a large file does not hold up other threads.
      std::lock_guard<std::mutex> lock(fetchesMutex_);
      ++fetches_[key];
    }
  } else {
    response.status = lookup.status;
    response.setContent(lookup.status == 403 ? "refused\n" : lookup.status == 400 ? "bad path\n" : "not found\n",
                        kTextType);
  }
  started.entry.httpStatus = response.status;
  started.entry.outcome = lookup.status == 200 ? "file" : "refused";
  started.finish(log_);
  return response;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// counting.
std::map<std::string, std::size_t> Endpoints::fileFetchCounts() const {
  std::lock_guard<std::mutex> lock(fetchesMutex_);
  return fetches_;
}

// The path must be in the form of the stored keys, with its leading slash; one that was never
// served gives 0.
std::size_t Endpoints::fileFetchCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(fetchesMutex_);
  auto found = fetches_.find(path);
  return found == fetches_.end() ? 0 : found->second;
}

}  // namespace tavemo::server
