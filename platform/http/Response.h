#pragma once
// What a request ends with: the server's answer, or the reason there is none.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::http {

struct Response {
  long statusCode = 0;
  // In the order received; names as the server wrote them.
  std::vector<std::pair<std::string, std::string>> headers;
  // The body as received (empty for downloads into a file).
  std::string body;
  // Where the answer came from when redirects led elsewhere than the request's URL; empty
  // when not known (answers from the cache).
  std::string url;
  // Answered from the permanent response cache rather than the server.
  bool fromCache = false;

  // First header of that name, compared without regard to case; empty when absent.
  std::string header(const std::string& name) const;
};

struct Error {
  enum class Kind {
    Network,    // no connection, connection lost, answer cut short
    Timeout,    // connection or data did not come in time
    BadURL,     // malformed URL or a scheme other than http and https
    File,       // the download file could not be written
    Cancelled,  // the client stopped before the request ended
    Refused,    // a body past its limit, or a redirect from https to http
  };
  Kind kind = Kind::Network;
  std::string message;
};

// The result of a synchronous request.
struct Outcome {
  Response response;
  std::optional<Error> error;
  bool ok() const { return !error; }
};

}  // namespace platform::http
