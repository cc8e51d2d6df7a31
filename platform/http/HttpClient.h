#pragma once
// The HTTP client: asynchronous GET whose callbacks run on the main run loop, synchronous
// GET and form POST for worker threads, downloads into files, and the shared permanent
// response cache applied as each request's policy says.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/BodyLimits.h"
#include "platform/http/Call.h"
#include "platform/http/FormEncoding.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace platform::http {

class TransferEngine;

class HttpClient {
 public:
  HttpClient();
  // Requests still running end without callbacks; synchronous callers get a Cancelled error.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process's client (never destroyed).
  static HttpClient& shared();

  // Returns at once; exactly one of the callbacks runs later on the main run loop, unless the
  // call is cancelled or its owner has gone. An answer with any HTTP status is `finished`.
  std::shared_ptr<Call> get(Request request, Callbacks callbacks);
  // Posts `fields` URL-encoded as UTF-8, answering as get() does; the cache takes no part.
  std::shared_ptr<Call> postForm(Request request, const FormFields& fields, Callbacks callbacks);
  // Block the calling thread (any thread; the main loop takes no part).
  Outcome getSync(const Request& request);
  // Posts `fields` URL-encoded as UTF-8; the cache takes no part.
  Outcome postFormSync(const Request& request, const FormFields& fields);

  // HTTPS servers are verified against the certificate authorities in this PEM file rather
  // than the system's (empty: the system's); for calls started from now on.
  void setCaFile(const std::string& file);
  // The largest body each kind of request accepts; for calls started from now on.
  void setBodyLimits(const BodyLimits& limits);

  // New connections opened so far; reused connections add none.
  long connectionsOpened() const;

 private:
  friend class RequestQueue;
  // Starts a call; `ended` runs on the main loop after its callbacks (also when the owner had
  // gone), but not after a cancel.
  // A posted form's body goes in `formBody`.
  void start(const std::shared_ptr<Call>& call, Callbacks callbacks, std::function<void()> ended,
             std::optional<std::string> formBody = std::nullopt);
  Outcome perform(const Request& request, bool post, std::string body);
  // Main loop: the one delivery of a call.
  static void deliver(const std::shared_ptr<Call>& call, const Callbacks& callbacks,
                      const std::function<void()>& ended, const std::optional<Response>& response,
                      const std::optional<Error>& error);

  std::shared_ptr<TransferEngine> engine_;
};

}  // namespace platform::http
