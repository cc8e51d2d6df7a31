#pragma once
// An endpoint's answer, whichever transport carries it back; or, from an endpoint that
// takes a body, the promise of one: read the body, at most so many bytes, and answer with
// what the endpoint makes of it. A body the endpoint did not ask for is dropped unread.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tavemo::server {

// A request's body as the transport read it.
struct RequestBody {
  enum class Status {
    Whole,     // `bytes` is all of it
    TooLarge,  // beyond the bound asked for; nothing of it is kept
    Broken,    // not a body (a broken chunk, a lost connection); nothing of it is kept
  };
  Status status = Status::Whole;
  std::string bytes;
};

struct HttpResponse {
  // How the answer reaches the client, for tests of a client under faults: whole, cut to
  // its first half, or not at all (its head, then the connection closes).
  enum class Fault { None, Truncated, Dropped };
  using BodyHandler = std::function<HttpResponse(RequestBody body)>;

  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the type and the length
  std::string body;
  std::string contentType;
  bool closeConnection = false;
  Fault fault = Fault::None;
  // Set on the promise of an answer only: what to make of the body once it is read.
  BodyHandler afterBodyRead;
  std::size_t bodyLimit = 0;

  // Read the request's body, at most `limit` bytes, and answer with `then`.
  static HttpResponse afterBody(std::size_t limit, BodyHandler then);
  bool wantsBody() const { return static_cast<bool>(afterBodyRead); }

  void setHeader(std::string name, std::string value);
  void setContent(std::string text, std::string type);
  // The body as the fault lets it leave.
  std::string bodySent() const { return fault == Fault::Truncated ? body.substr(0, body.size() / 2) : body; }
};

}  // namespace tavemo::server
