#pragma once
// A real HTTP server for a test: cpp-httplib on 127.0.0.1 and a free port, with the routes
// the test adds before start(), stopped when it goes. It keeps what tests ask about: the
// requests each path received, the forms that arrived and the pages it was given to serve,
// and it has a gate that handlers can be held at until the test opens it.
//
// By default every answer closes its connection, so no idle connection of a client is left
// for stopping to wait on. A subclass whose handlers use its own members calls stop() in its
// destructor, before those members go.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavemo::test {

class LoopbackServer {
 public:
  struct Options {
    // Seconds a connection may idle between requests to be reused; 0 closes it after each
    // answer. Stopping waits for idle connections as long as this.
    int keepAliveSeconds = 0;
    std::size_t keepAliveRequests = 1000;  // per connection, when kept alive
  };

  LoopbackServer();
  explicit LoopbackServer(Options options);
  virtual ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Where the test adds its routes, before start(); they come before the served pages.
  httplib::Server& routes() { return server_; }
  // Answers from now on (the port is bound from construction, so it is known before).
  void start();
  // Opens the gate and stops listening (the port is closed, started or not); waits for the
  // answers under way. Once is enough.
  void stop();

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return baseUrl() + path; }

  // Requests that reached `path`, answered or not.
  int hits(const std::string& path) const;

  // Answers GET `path` with `body`; a GET no route or page answers gets a small 404 page.
  void serve(const std::string& path, std::string body, std::string contentType);

  struct Submission {
    std::string method;
    std::string contentType;
    std::string form;  // as sent: name=value pairs, URL-encoded
  };
  // Takes forms at `path` by GET (the query) and POST (the body, read as it comes, since the
  // library refuses URL-encoded bodies over 8 KB by itself); `answer` writes each reply.
  void acceptForms(const std::string& path, httplib::Server::Handler answer);
  std::vector<Submission> submissions() const;
  // A sent form's pairs in their order, decoded.
  static std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& form);

  // While the gate is closed, a handler that calls waitAtGate() waits (a minute at most).
  void closeGate();
  void openGate();
  void waitAtGate();

 private:
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> loopEnded_{false};
  bool stopped_ = false;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
  std::vector<Submission> submissions_;
  std::condition_variable gate_;
  bool gateOpen_ = true;
};

// A server that answers every GET and POST with one packet, which the test may change between requests.
class CannedServer : public LoopbackServer {
 public:
  explicit CannedServer(std::string packet = {}) : body_(std::move(packet)) {
    auto answer = [this](const httplib::Request&, httplib::Response& res) { res.set_content(body(), "application/json"); };
    routes().Get(".*", answer);
    routes().Post(".*", answer);
    start();
  }
  ~CannedServer() override { stop(); }
  void setBody(std::string body) {
    std::lock_guard lock(bodyMutex_);
    body_ = std::move(body);
  }
  std::string body() const {
    std::lock_guard lock(bodyMutex_);
    return body_;
  }

 private:
  mutable std::mutex bodyMutex_;
  std::string body_;
};

// "http://127.0.0.1:<port>" of a port that was free a moment ago and has nothing listening
// (bound once and let go): where a server that has gone was.
std::string goneServerUrl();

// The raw query of a request, "" without one: what a signed request's signature covers.
std::string rawQuery(const httplib::Request& req);

}  // namespace tavemo::test
