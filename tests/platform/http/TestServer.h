#pragma once
// The routes the HTTP client and web view tests ask for, on a loopback server: plain text,
// any status, a big body and one cut short, an answer held at the gate (counting how many
// wait at once), an echo of posted forms, forms taken at "/submit" and redirects.

#include <atomic>
#include <string>

#include "tests/support/LoopbackServer.h"

namespace tavemo::test {

class TestServer : public LoopbackServer {
 public:
  static constexpr std::size_t kBigSize = 300 * 1024;

  explicit TestServer(Options options = {}) : LoopbackServer(options) {
    closeGate();
    httplib::Server& r = routes();
    r.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Test", "yes");
      res.set_content("你好, body", "text/plain; charset=utf-8");
    });
    r.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    r.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(bigBody(), "image/jpeg"); });
    // Promises a long body, sends the start of it and drops the connection.
    r.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kBigSize, "image/jpeg", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        std::string part = bigBody().substr(0, 4096);
        sink.write(part.data(), part.size());
        return true;
      });
    });
    // Holds the answer until the test opens the gate.
    r.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      int now = ++inFlight_;
      int seen = maxInFlight_;
      while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {
      }
      waitAtGate();
      --inFlight_;
      res.set_content("slow", "text/plain");
      ++slowDone_;
    });
    r.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      std::string echo = "type=" + req.get_header_value("Content-Type") + "\n";
      for (const auto& [name, value] : req.params) echo += name + "=" + value + "\n";
      res.set_content(echo, "text/plain; charset=utf-8");
    });
    acceptForms("/submit", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<p>已收到</p>", "text/html; charset=utf-8");
    });
    acceptForms("/submit-then-page",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/page/thanks.html", 303); });
    r.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
    r.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    start();
  }
  ~TestServer() override { stop(); }

  int inFlight() const { return inFlight_; }
  int maxInFlight() const { return maxInFlight_; }
  int slowDone() const { return slowDone_; }

  static std::string bigBody() {
    std::string body(kBigSize, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    return body;
  }

 private:
  std::atomic<int> inFlight_{0};
  std::atomic<int> maxInFlight_{0};
  std::atomic<int> slowDone_{0};
};

}  // namespace tavemo::test
