#pragma once
// A real HTTP server on 127.0.0.1 that answers the shelf's two methods with documents the
// test sets, checks every request's signature, remembers each request's parameters, serves
// pictures under "/pics/<name>" and counts what each path was asked. The scene request can
// be held until the test opens the gate.

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/InsertOrderedDictionary.h"
#include "server/http/SignedRequest.h"

namespace tavemo::test {

class ShelfServer {
 public:
  static constexpr const char* kAppKey = "SHELFTESTKEY";
  static constexpr const char* kAppSecret = "SHELFTESTSECRET0123456789ABCDEFG";
  static constexpr const char* kFailure = R"({"status":"failure","status_msg":"","data":{}})";

  ShelfServer() : verifier_(kAppKey, kAppSecret, 600, [] { return std::chrono::system_clock::now(); }) {
    // One request per connection: stopping never waits for an idle connection to time out.
    server_.set_keep_alive_max_count(1);
    server_.set_tcp_nodelay(true);
    server_.Get("/request/", [this](const httplib::Request& req, httplib::Response& res) {
      const auto question = req.target.find('?');
      auto verdict = verifier_.verify(question == std::string::npos ? "" : req.target.substr(question + 1));
      std::string body = kFailure;
      if (verdict.request) {
        const std::string method = verdict.request->method;
        const std::string sceneId = verdict.request->parameter("sceneId");
        if (method == "tavemo.scene.get") waitForGate();
        std::lock_guard lock(mutex_);
        requests_[method].push_back(verdict.request->parameters);
        if (method == "tavemo.scene.list") body = listAnswer_;
        else if (method == "tavemo.scene.get" && sceneAnswers_.count(sceneId)) body = sceneAnswers_[sceneId];
      }
      res.set_content(body, "application/json; charset=utf-8");
    });
    server_.Get(R"(/pics/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      const std::string name = req.matches[1];
      ++pictureHits_[name];
      auto found = pictures_.find(name);
      if (found == pictures_.end()) {
        res.status = 404;
        res.set_content("not here", "text/plain");
        return;
      }
      res.set_content(found->second, "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  ~ShelfServer() {
    openGate();
    while (!server_.is_running() && thread_.joinable()) std::this_thread::yield();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string pictureUrl(const std::string& name) const { return baseUrl() + "/pics/" + name; }

  void setListAnswer(std::string body) {
    std::lock_guard lock(mutex_);
    listAnswer_ = std::move(body);
  }
  void setSceneAnswer(const std::string& sceneId, std::string body) {
    std::lock_guard lock(mutex_);
    sceneAnswers_[sceneId] = std::move(body);
  }
  void servePicture(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex_);
    pictures_[name] = std::move(bytes);
  }

  // The parameters of every request of a method, in arrival order.
  std::vector<InsertOrderedDictionary<std::string>> requests(const std::string& method) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(method);
    return found == requests_.end() ? std::vector<InsertOrderedDictionary<std::string>>{} : found->second;
  }
  std::size_t count(const std::string& method) const { return requests(method).size(); }
  int pictureHits(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto found = pictureHits_.find(name);
    return found == pictureHits_.end() ? 0 : found->second;
  }

  // While closed, scene requests wait (up to a minute) before they are answered.
  void closeGate() {
    std::lock_guard lock(mutex_);
    gateOpen_ = false;
  }
  void openGate() {
    {
      std::lock_guard lock(mutex_);
      gateOpen_ = true;
    }
    gate_.notify_all();
  }

 private:
  void waitForGate() {
    std::unique_lock lock(mutex_);
    gate_.wait_for(lock, std::chrono::seconds(60), [this] { return gateOpen_; });
  }

  server::RequestVerifier verifier_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable gate_;
  bool gateOpen_ = true;
  std::string listAnswer_ = kFailure;
  std::map<std::string, std::string> sceneAnswers_;
  std::map<std::string, std::string> pictures_;
  std::map<std::string, int> pictureHits_;
  std::map<std::string, std::vector<InsertOrderedDictionary<std::string>>> requests_;
};

}  // namespace tavemo::test
