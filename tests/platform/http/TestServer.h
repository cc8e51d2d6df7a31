#pragma once
// A real HTTP server on 127.0.0.1 and a free port, started inside the test. It counts the
// requests each path receives and offers the answers the client tests need.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavemo::test {

class TestServer {
 public:
  static constexpr std::size_t kBigSize = 300 * 1024;

  TestServer() {
    server_.set_keep_alive_max_count(1000);
    server_.set_tcp_nodelay(true);  // else small answers wait on delayed acknowledgements
    server_.set_keep_alive_timeout(1);  // stop() waits for idle connections to time out
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[req.path];
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Test", "yes");
      res.set_content("你好, body", "text/plain; charset=utf-8");
    });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(bigBody(), "image/jpeg");
    });
    // Promises a long body, sends the start of it and drops the connection.
    server_.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kBigSize, "image/jpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        std::string part = bigBody().substr(0, 4096);
        sink.write(part.data(), part.size());
        return true;
      });
    });
    // Holds the answer until the test opens the gate.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      int now = ++inFlight_;
      int seen = maxInFlight_;
      while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
      }
      {
        std::unique_lock<std::mutex> lock(mutex_);
        gateCv_.wait_for(lock, std::chrono::seconds(60), [this] { return gateOpen_; });
      }
      --inFlight_;
      res.set_content("slow", "text/plain");
      ++slowDone_;
    });
    server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      std::string echo = "type=" + req.get_header_value("Content-Type") + "\n";
      for (const auto& [name, value] : req.params) echo += name + "=" + value + "\n";
      res.set_content(echo, "text/plain; charset=utf-8");
    });
    // A form arriving: its raw query (GET) or body (POST) is kept; a small page answers.
    auto submitted = [this](const httplib::Request& req, httplib::Response& res, const std::string& form) {
      std::lock_guard<std::mutex> lock(mutex_);
      submissions_.push_back({req.method, req.get_header_value("Content-Type"), form});
      if (req.path == "/submit-then-page") res.set_redirect("/page/thanks.html", 303);
      else res.set_content("<p>已收到</p>", "text/html; charset=utf-8");
    };
    server_.Get("/submit", [submitted](const httplib::Request& req, httplib::Response& res) {
      const auto mark = req.target.find('?');
      submitted(req, res, mark == std::string::npos ? "" : req.target.substr(mark + 1));
    });
    // Read as it comes: the library refuses URL-encoded bodies over 8 KB by itself.
    auto posted = [submitted](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
      std::string body;
      reader([&body](const char* data, size_t length) {
        body.append(data, length);
        return true;
      });
      submitted(req, res, body);
    };
    server_.Post("/submit", posted);
    server_.Post("/submit-then-page", posted);
    // Whatever the test put there with serve().
    server_.Get(R"(/page/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = pages_.find(req.matches[1]);
      if (it == pages_.end()) {
        res.status = 404;
        res.set_content("<html><body><h1>Not Found</h1></body></html>", "text/html");
        return;
      }
      res.set_content(it->second.first, it->second.second);
    });
    server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    server_.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait in the backlog until the loop runs.
    thread_ = std::thread([this] {
      server_.listen_after_bind();
      loopEnded_ = true;
    });
  }

  ~TestServer() { stop(); }

  void stop() {
    openGate();
    if (!thread_.joinable()) return;
    // A stop that comes before the accept loop runs would be lost and the join would hang:
    // wait until the loop runs (or has already given up), however long that takes.
    while (!server_.is_running() && !loopEnded_) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

  int hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

  void openGate() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      gateOpen_ = true;
    }
    gateCv_.notify_all();
  }
  // Serves `body` at "/page/<name>".
  void serve(const std::string& name, std::string body, std::string contentType) {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_[name] = {std::move(body), std::move(contentType)};
  }

  struct Submission {
    std::string method;
    std::string contentType;
    std::string form;  // as sent: name=value pairs, URL-encoded
  };
  std::vector<Submission> submissions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return submissions_;
  }
  // A sent form's pairs in their order, decoded.
  static std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& form) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t start = 0;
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

  int inFlight() const { return inFlight_; }
  int maxInFlight() const { return maxInFlight_; }
  int slowDone() const { return slowDone_; }

  static std::string bigBody() {
    std::string body(kBigSize, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    return body;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> loopEnded_{false};
  int port_ = -1;
  mutable std::mutex mutex_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
  std::vector<Submission> submissions_;
  std::condition_variable gateCv_;
  bool gateOpen_ = false;
  std::atomic<int> inFlight_{0};
  std::atomic<int> maxInFlight_{0};
  std::atomic<int> slowDone_{0};
};

}  // namespace tavemo::test
