#pragma once
// The server's HTTP/1.1 transport, plain or over TLS: a few I/O threads serve every
// connection without a thread of its own, and a pool of handler threads runs the endpoint
// logic (database, hashing), so a slow client holds neither. What a client can make it
// spend is bounded (FrontEndLimits): the head's bytes and fields, one deadline for a
// request's head and body together, one for an idle connection, one for taking an answer
// and one for a TLS handshake, connections per client address and in all, and a body is
// read only when an endpoint asks for it, never beyond the bound it names. Anything that is
// not HTTP, a body over its bound among it, is refused and its connection closed: nothing
// after it is read as another request.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/http/FrontEndLimits.h"
#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"
#include "server/http/RequestLog.h"

namespace tavemo::server {

class HttpFrontEnd {
 public:
  // Called on the handler threads, with every request whose head is HTTP.
  using Handler = std::function<HttpResponse(const HttpRequest& request)>;

  struct Counts {
    std::size_t accepted = 0;
    std::size_t turnedAway = 0;  // closed at once: their address, or the server, had all its connections
    std::size_t cutOff = 0;      // closed for missing the deadline of a request, an answer or a handshake
    std::size_t refused = 0;     // heads, or bodies, that were not HTTP or over their bounds
    // Now: connections open, and the memory the bodies being read hold.
    std::size_t open = 0;
    std::size_t bodyBytes = 0;
  };

  // `log` (may be null) gets a line for each request the front end refuses itself.
  HttpFrontEnd(FrontEndLimits limits, Handler handler, RequestLog* log);
  ~HttpFrontEnd();
  HttpFrontEnd(const HttpFrontEnd&) = delete;
  HttpFrontEnd& operator=(const HttpFrontEnd&) = delete;

  // Listens on `host`:`port` (0: a free port), HTTPS when `certFile` (PEM, chain first) and
  // `keyFile` are given; the kernel queues connections until serve(). False, with `error`,
  // when any of that fails.
  bool listen(const std::string& host, int port, const std::filesystem::path& certFile,
              const std::filesystem::path& keyFile, std::string& error);
  // Starts the threads and takes connections. Once, after listen().
  void serve();
  // Closes every connection not being answered now; those are closed once their answer is out.
  void stop();

  int port() const;
  Counts counts() const;

  struct Impl;  // opaque; its connections reach it too

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavemo::server
