#pragma once
// Everything the server answers, as functions from a request to its answer, apart from any
// transport: the signed request endpoint "/request/" (signature, method and user checked
// before any body is read), the pages the More screen links to and the feedback post, the
// password-reset page, and the static picture host. Each request leaves one log entry. A
// one-time request that comes again gets what its method's Repeat column says (MethodTable).
// Safe to call from several threads at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/Json.h"
#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/http/RequestLog.h"
#include "server/http/SignedRequest.h"
#include "server/http/StaticFiles.h"
#include "server/methods/MobilePages.h"
#include "server/rules/RequestLimits.h"
#include "server/storage/ServerDatabase.h"

namespace tavemo::server {

struct ServerContent;

class Endpoints {
 public:
  static constexpr const char* kEndpointPath = "/request/";
  // Largest request body the endpoint takes: an upload of several hundred changed rows fits many times.
  static constexpr std::size_t kMaxBody = 1024 * 1024;
  // The password-reset form: a token and two passwords.
  static constexpr std::size_t kMaxResetForm = 4096;

  struct Config {
    std::string appKey;
    std::string appSecret;
    int timestampWindowSeconds = 300;
    std::string currentVersion;
    std::string updateLink;
    std::string updateMessage;
    std::string baseUrl;  // "http://host:port" of this server
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
    int passwordIterations = 0;  // for new password hashes
    RequestLimits limits;
    // The largest body each route takes, weighed before any of it is read.
    std::size_t maxBody = kMaxBody;
    std::size_t maxResetForm = kMaxResetForm;
    std::size_t maxFeedbackForm = MobilePages::kMaxFeedbackForm;
    // Asked once per endpoint request with its API method.
    std::function<HttpResponse::Fault(const std::string& apiMethod)> answerFault;
  };

  // `content` may be null: the methods that answer from it then refuse.
  Endpoints(Config config, ServerDatabase& database, RequestLog& log, const ServerContent* content);

  // Requests turned away on their head alone: methods other than GET, HEAD and POST, POST
  // off the paths that take one, and HEAD where it would run a method.
  static std::optional<HttpResponse> refusal(const HttpRequest& request);
  // The request's answer, or the promise of one once its body is read.
  HttpResponse handle(const HttpRequest& request);

  // How many times each file of the content folder has been served whole (GET, status 200),
  // keyed by its path under the folder as a URL path ("/m/kx/scenes/spring/cover.png").
  std::map<std::string, std::size_t> fileFetchCounts() const;
  std::size_t fileFetchCount(const std::string& path) const;

 private:
  struct Started;
  HttpResponse route(const HttpRequest& request);
  HttpResponse signedRequest(const HttpRequest& request);
  HttpResponse signedPost(const HttpRequest& request);
  HttpResponse mobilePage(const HttpRequest& request, const MobilePages::Page& page);
  HttpResponse feedbackPost(const HttpRequest& request);
  HttpResponse feedbackForm(Started started, const std::map<std::string, std::string>& form, const std::string& body,
                            const std::string& client);
  HttpResponse resetPage(const HttpRequest& request);
  HttpResponse staticFile(const HttpRequest& request);

  struct Admission;
  Admission admit(const std::optional<std::string>& query, LogEntry& entry);
  Json run(const Admission& admitted, const std::map<std::string, std::string>& form, const std::string& body,
           const std::string& client);
  Json dispatch(const Admission& admitted, const std::map<std::string, std::string>& form, const std::string& client);
  void pruneWhenDue();
  HttpResponse packetAnswer(Started started, const Json& packet);
  HttpResponse page(Started started, int status, const std::string& html, const std::string& refusal = {});
  const char* userRefusal(const SignedRequest& request);
  std::optional<std::string> pageRefusal(const RequestVerifier& checker, const RequestVerifier::Fields& fields,
                                         const MobilePages::Page& page, LogEntry& entry, SignedRequest& request);
  int passwordIterations() const;

  const Config config_;
  ServerDatabase& database_;
  RequestLog& log_;
  const ServerContent* content_;
  const RequestVerifier verifier_;
  const RequestVerifier formVerifier_;  // the feedback form's post, with the form's longer lifetime
  const StaticFiles files_;
  const std::filesystem::path contentRoot_;  // canonical, for the fetch counts' keys
  mutable std::mutex fetchesMutex_;
  std::map<std::string, std::size_t> fetches_;
  std::atomic<std::int64_t> nextPrune_{0};  // server clock seconds
};

}  // namespace tavemo::server
