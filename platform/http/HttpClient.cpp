/*
 * Runs HTTP requests either asynchronously, with callbacks on the main loop, or by blocking the
 * caller. Both paths ask the response cache first when the request's policy allows it, then hand a
 * Transfer to the shared engine, and turn its end into a response, a stored fallback or an error.
 * An asynchronous result travels from the transfer's `done` through the main loop to deliver(),
 * which a cancelled call never gets past. Posted forms take the same paths without the cache.
 */
#include "platform/foundation/Environment.h"
#include "platform/http/HttpClient.h"

#include <future>

#include "platform/foundation/RunLoop.h"
#include "platform/http/ResponseCache.h"
#include "platform/http/TransferEngine.h"

namespace platform::http {

namespace {

// Tells an owner that was never set from one that has been destroyed; expired() is true for both.
// Two weak pointers where neither orders before the other share the same control block, and here
// that means none at all.
bool hasNoOwner(const std::weak_ptr<void>& owner) {
  std::weak_ptr<void> none;
  return !owner.owner_before(none) && !none.owner_before(owner);
}

// A download has to leave a file behind, which a stored answer would not do, so a download path
// overrides the policy.
bool usesCache(const Request& request) {
  return request.cachePolicy == CachePolicy::StoredElseLoad && request.downloadPath.empty();
}

void post(Transfer& transfer, std::string body) {
  transfer.post = true;
  transfer.body = std::move(body);
  transfer.contentType = "application/x-www-form-urlencoded; charset=utf-8";
}

}  // namespace

void HttpClient::deliver(const std::shared_ptr<Call>& call, const Callbacks& callbacks,
                         const std::function<void()>& ended, const std::optional<Response>& response,
                         const std::optional<Error>& error) {
  // Claims the delivery against a concurrent cancel(). When the cancel came first, `ended` is
  // skipped too.
  if (!call->beginDelivery()) return;
  // Held until the end of the function, so the owner cannot be destroyed in the middle of its own
  // callback.
  std::shared_ptr<void> keep = callbacks.owner.lock();
  try {
    if (keep || hasNoOwner(callbacks.owner)) {
      if (response && callbacks.finished) callbacks.finished(call->request(), *response);
      if (error && callbacks.failed) callbacks.failed(call->request(), *error);
    }
  } catch (...) {
    if (ended) ended();  // a queue must not stall on a throwing callback
    throw;
  }
  if (ended) ended();
}

HttpClient::HttpClient() : engine_(std::make_shared<TransferEngine>()) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::shared() { return *Environment::current().object<HttpClient>(); }

void HttpClient::setCaFile(const std::string& file) { engine_->setCaFile(file); }

void HttpClient::setBodyLimits(const BodyLimits& limits) { engine_->setBodyLimits(limits); }

long HttpClient::connectionsOpened() const { return engine_->connectionsOpened(); }

std::shared_ptr<Call> HttpClient::get(Request request, Callbacks callbacks) {
  auto call = std::make_shared<Call>(std::move(request));
  start(call, std::move(callbacks), nullptr);
  return call;
}

std::shared_ptr<Call> HttpClient::postForm(Request request, const FormFields& fields, Callbacks callbacks) {
  auto call = std::make_shared<Call>(std::move(request));
  start(call, std::move(callbacks), nullptr, encodeForm(fields));
  return call;
}

void HttpClient::start(const std::shared_ptr<Call>& call, Callbacks callbacks, std::function<void()> ended,
                       std::optional<std::string> formBody) {
  const Request& request = call->request();
  std::shared_ptr<ResponseCache> cache = !formBody && usesCache(request) ? ResponseCache::shared() : nullptr;
  if (cache) {
    if (auto stored = cache->lookup(request.url)) {
      // A stored answer is posted as well, so that it takes the same cancel and owner checks in
      // deliver() as one from the server.
      postToMain([call, callbacks = std::move(callbacks), ended = std::move(ended), stored = std::move(stored)] {
        deliver(call, callbacks, ended, stored, std::nullopt);
      });
      return;
    }
  }

  auto transfer = std::make_shared<Transfer>();
  transfer->request = request;
  if (formBody) post(*transfer, std::move(*formBody));
  transfer->done = [call, callbacks = std::move(callbacks), ended = std::move(ended), cache](Transfer& t) {
    if (t.error && t.error->kind == Error::Kind::Cancelled) return;  // the client has stopped
    std::optional<Response> response;
    std::optional<Error> error;
    if (!t.error) {
      // Has to come before the response is moved out below. store() itself turns away any status
      // other than 200.
      if (cache) cache->store(t.request.url, t.response);
      response = std::move(t.response);
    } else if (auto stored = cache ? cache->lookup(t.request.url) : std::nullopt) {
      // The first lookup found nothing, but another request may have stored this URL while the
      // transfer was running.
      response = std::move(stored);
    } else {
      error = t.error;
    }
    postToMain([call, callbacks, ended, response = std::move(response), error = std::move(error)] {
      deliver(call, callbacks, ended, response, error);
    });
  };
  std::uint64_t id = engine_->start(transfer);
  // The id exists only once the transfer has started, so an earlier cancel() had nothing to stop.
  // attach() reports that case and the transfer is cancelled here.
  if (!call->attach(engine_, id)) engine_->cancel(id);
}

Outcome HttpClient::perform(const Request& request, bool post, std::string body) {
  Outcome outcome;
  std::shared_ptr<ResponseCache> cache = !post && usesCache(request) ? ResponseCache::shared() : nullptr;
  if (cache) {
    if (auto stored = cache->lookup(request.url)) {
      outcome.response = std::move(*stored);
      return outcome;
    }
  }

  auto transfer = std::make_shared<Transfer>();
  transfer->request = request;
  // Qualified because the parameter `post` hides the helper of that name.
  if (post) http::post(*transfer, std::move(body));
  // Shared because std::function needs a copyable target and a promise can only be moved. The
  // callback's own reference also keeps the promise alive while set_value() finishes, even if the
  // waiting thread has already gone on.
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> waiting = ended->get_future();
  transfer->done = [ended](Transfer&) { ended->set_value(); };
  engine_->start(transfer);
  // No time limit applies here: the caller stays blocked until the engine runs `done`. The
  // transfer's result may be read only after this.
  waiting.wait();

  if (!transfer->error) {
    if (cache) cache->store(request.url, transfer->response);
    outcome.response = std::move(transfer->response);
  } else if (auto stored = cache ? cache->lookup(request.url) : std::nullopt) {
    outcome.response = std::move(*stored);
  } else {
    // Unlike in start(), a Cancelled error is passed on, because the blocked caller needs an
    // outcome.
    outcome.error = transfer->error;
  }
  return outcome;
}

Outcome HttpClient::getSync(const Request& request) { return perform(request, false, {}); }

Outcome HttpClient::postFormSync(const Request& request, const FormFields& fields) {
  return perform(request, true, encodeForm(fields));
}

}  // namespace platform::http
