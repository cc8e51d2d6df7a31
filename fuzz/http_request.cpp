// Requests as the server's front end reads them off a connection: the bytes arrive in
// pieces; each request's head is parsed within the front end's limits, turned into the
// request the endpoints see (target, headers, forwarded client), and its body read within
// an endpoint's bound. A connection may carry several requests one after another.

#include <boost/beast/http.hpp>

#include "fuzz/FuzzSupport.h"
#include "server/http/ClientAddress.h"
#include "server/http/FrontEndLimits.h"
#include "server/http/HttpRequest.h"
#include "server/http/RequestParser.h"

using namespace tavemo;
using namespace tavemo::server;
namespace http = boost::beast::http;

namespace {

constexpr std::size_t kBodyLimit = 64 * 1024;

// Feeds what has arrived to the parser as the front end does: consumed bytes leave the
// buffer; false when the parser refused the bytes.
bool feed(RequestParser& parser, std::string& buffer) {
  boost::beast::error_code ec;
  std::size_t used = parser.put(boost::asio::buffer(buffer), ec);
  buffer.erase(0, used);
  return !ec || ec == http::error::need_more;
}

void readRequest(const HttpRequest& request, const ClientAddress& clients) {
  request.header("Expect");
  request.lastHeader("X-Forwarded-For");
  request.hasBody();
  request.isChunked();
  request.queryParameter("sign");
  clients.of("10.0.0.1", request);
  FUZZ_CHECK(request.target.starts_with(request.path));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FrontEndLimits limits;
  static const ClientAddress clients({"10.0.0.1"});
  std::string_view input = fuzz::text(data, size);
  // The first byte picks how the bytes are cut into arrivals, as a slow client may send them.
  const std::size_t piece = input.empty() ? 1 : 1 + static_cast<unsigned char>(input.front()) % 64;
  if (!input.empty()) input.remove_prefix(1);

  std::string buffer;
  std::size_t sent = 0;
  auto arrive = [&] {
    if (sent >= input.size()) return false;
    std::size_t n = std::min(piece, input.size() - sent);
    buffer.append(input.substr(sent, n));
    sent += n;
    return true;
  };
  for (int requests = 0; requests < 8; ++requests) {
    RequestParser parser(static_cast<std::size_t>(limits.headerFields));
    parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
    parser.body_limit(boost::none);
    while (!parser.is_header_done()) {
      if (!buffer.empty() && !feed(parser, buffer)) return 0;
      if (parser.is_header_done()) break;
      if (!arrive()) return 0;
    }
    HttpRequest request;
    request.method = parser.method;
    request.setTarget(parser.target);
    request.headers = parser.headers;
    request.peer = "10.0.0.1:40000";
    readRequest(request, clients);
    if (auto length = parser.content_length(); length && *length > kBodyLimit) return 0;
    parser.body_limit(kBodyLimit);
    parser.keepBody = true;
    parser.eager(true);
    while (!parser.is_done()) {
      if (!buffer.empty() && !feed(parser, buffer)) return 0;
      if (parser.is_done()) break;
      if (!arrive()) return 0;
    }
    FUZZ_CHECK(parser.body.size() <= kBodyLimit);
    if (!parser.keep_alive()) return 0;
  }
  return 0;
}
