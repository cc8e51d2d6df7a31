/*
 * Runs cpp-httplib's accept loop on a thread of its own while the test talks to it. The
 * constructor binds the port, start() adds the page lookup and launches the loop, and stop() opens
 * the gate, ends the loop and joins. Handlers and the test share the hit counts, pages,
 * submissions and gate flag, all under mutex_.
 */
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <chrono>

namespace tavemo::test {

LoopbackServer::LoopbackServer() : LoopbackServer(Options{}) {}

LoopbackServer::LoopbackServer(Options options) {
  if (options.keepAliveSeconds > 0) {
    server_.set_keep_alive_max_count(options.keepAliveRequests);
    server_.set_keep_alive_timeout(options.keepAliveSeconds);
  } else {
    server_.set_keep_alive_max_count(1);
  }
  server_.set_tcp_nodelay(true);  // else small answers wait on delayed acknowledgements
  // Runs before a route is chosen, so requests that end in a 404 count too; Unhandled lets routing
  // go on.
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
    std::lock_guard lock(mutex_);
    ++hits_[req.path];
    return httplib::Server::HandlerResponse::Unhandled;
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::start() {
  // The library tries routes in the order they were added, so this catch-all has to come last.
  // Pages are looked up on each request, so serve() also works after start().
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    auto it = pages_.find(req.path);
    if (it == pages_.end()) {
      res.status = 404;
      res.set_content("<html><body><h1>Not Found</h1></body></html>", "text/html");
      return;
    }
    res.set_content(it->second.first, it->second.second);
  });
  // Bound and listening already: connections wait in the backlog until the loop runs.
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    loopEnded_ = true;
  });
}

void LoopbackServer::stop() {
  // Must precede the join: a handler still waiting at the gate would hold it up.
  openGate();
  if (stopped_) return;
  stopped_ = true;
  // The socket listens from construction, and only a running loop's stop closes it.
  if (!thread_.joinable()) start();
  // A stop that comes before the accept loop runs would be lost and the join would hang:
  // wait until the loop runs (or has already given up), however long that takes.
  while (!server_.is_running() && !loopEnded_) std::this_thread::yield();
  server_.stop();
  thread_.join();
}

int LoopbackServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

void LoopbackServer::serve(const std::string& path, std::string body, std::string contentType) {
  std::lock_guard lock(mutex_);
  pages_[path] = {std::move(body), std::move(contentType)};
}

void LoopbackServer::acceptForms(const std::string& path, httplib::Server::Handler answer) {
  auto submitted = [this, answer](const httplib::Request& req, httplib::Response& res, std::string form) {
    {
      std::lock_guard lock(mutex_);
      submissions_.push_back({req.method, req.get_header_value("Content-Type"), std::move(form)});
    }
    // Called with mutex_ released, so the answer may use submissions() or waitAtGate(), which lock
    // it themselves.
    answer(req, res);
  };
  server_.Get(path, [submitted](const httplib::Request& req, httplib::Response& res) {
    submitted(req, res, rawQuery(req));
  });
  server_.Post(path, [submitted](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
    std::string body;
    reader([&body](const char* data, size_t length) {
      body.append(data, length);
      return true;
    });
    submitted(req, res, std::move(body));
  });
}

std::vector<LoopbackServer::Submission> LoopbackServer::submissions() const {
  std::lock_guard lock(mutex_);
  return submissions_;
}

std::vector<std::pair<std::string, std::string>> LoopbackServer::decodeForm(const std::string& form) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::size_t start = 0;
  // "a=1&b" gives ("a", "1") and ("b", ""): the last find misses, end becomes the size 5, and
  // start 6 ends the loop. A trailing "&" adds a pair of empty strings.
  while (start <= form.size() && !form.empty()) {
    std::size_t end = std::min(form.find('&', start), form.size());
    const std::string pair = form.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    fields.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                        eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
    start = end + 1;
  }
  return fields;
}

void LoopbackServer::closeGate() {
  std::lock_guard lock(mutex_);
  gateOpen_ = false;
}

void LoopbackServer::openGate() {
  {
    std::lock_guard lock(mutex_);
    gateOpen_ = true;
  }
  gate_.notify_all();
}

void LoopbackServer::waitAtGate() {
  std::unique_lock lock(mutex_);
  // The condition covers a gate that is already open and spurious wake-ups. After a minute the
  // handler goes on even if the gate is still closed.
  gate_.wait_for(lock, std::chrono::seconds(60), [this] { return gateOpen_; });
}

// The temporary server is destroyed once the string is made, and its stop() closes the port.
std::string goneServerUrl() { return LoopbackServer().baseUrl(); }

std::string rawQuery(const httplib::Request& req) {
  const auto mark = req.target.find('?');
  return mark == std::string::npos ? "" : req.target.substr(mark + 1);
}

}  // namespace tavemo::test
