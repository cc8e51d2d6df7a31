#pragma once
// One HTTP request as callers describe it: where, how long to wait, how the shared
// response cache takes part, whether the connection is kept, and what travels with it.

#include <filesystem>
#include <string>

#include "platform/foundation/UserInfo.h"
#include "platform/http/BodyLimits.h"

namespace platform::http {

enum class CachePolicy {
  // "Response cache off": the cache is neither read nor written.
  Off,
  // A stored response for the URL is used without asking the server; otherwise the URL is
  // loaded and an HTTP 200 answer stored for good; when loading fails, a stored response is
  // used. Serves the board, food and recipe requests and the picture view's download cache.
  StoredElseLoad,
};

struct Request {
  std::string url;
  // Longest wait for the connection and for each stretch without data; 0: no limit.
  double timeoutSeconds = 10;
  CachePolicy cachePolicy = CachePolicy::Off;
  // How long an idle connection stays open for reuse; 0 closes it after this request.
  double keepAliveSeconds = 60;
  // When set, the body goes into this file: written under a temporary name beside it and
  // renamed only when the whole body of an HTTP 200 answer has arrived. The cache is not
  // used for downloads.
  std::filesystem::path downloadPath;
  // Which of the client's body limits applies.
  BodyKind bodyKind = BodyKind::Json;
  // Carried unchanged to the completion.
  platform::UserInfo userInfo;

  Request() = default;
  explicit Request(std::string u, BodyKind kind = BodyKind::Json) : url(std::move(u)), bodyKind(kind) {}
};

}  // namespace platform::http
