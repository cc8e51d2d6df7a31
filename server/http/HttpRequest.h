#pragma once
// A request as the endpoint logic sees it, whichever transport carried it: its head as it
// arrived and who sent it. The body is not part of it: an endpoint that takes one asks for
// it with HttpResponse::afterBody once the head has been checked, so nothing of a request
// refused on its head is read.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavemo::server {

struct HttpRequest {
  std::string method;                // "GET", "POST", … as sent
  std::string target;                // path and query, still escaped
  std::string path;                  // the target up to "?"
  std::optional<std::string> query;  // after "?", still escaped; nothing without "?"
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  // The client's address, for every per-address limit and the log: the connection's own,
  // or what a trusted proxy in front of the server says it forwarded.
  std::string client;
  std::string peer;  // the connection's "address:port"

  // Fills path and query from the target.
  void setTarget(std::string text);
  // The first value of the header `name` (in any case), or "".
  std::string header(std::string_view name) const;
  // The last value of the header `name`, or "".
  std::string lastHeader(std::string_view name) const;
  bool hasHeader(std::string_view name) const;
  // Whether a body follows the head: chunks, or a length other than 0.
  bool hasBody() const;
  bool isChunked() const;
  // The query field `name`, form-decoded; "" when it is absent or undecodable.
  std::string queryParameter(std::string_view name) const;
};

}  // namespace tavemo::server
