/*
 * Runs a small signed-request endpoint inside the test process. A request is verified, held at the
 * gate if it asks for a scene, recorded, and then answered from the bodies set so far. Handlers
 * run apart from the test's thread, so answers and recorded requests are shared under one mutex.
 * Set an answer before the request that needs it; until then the reply is a failure.
 */
#pragma once
// A loopback server that answers the shelf's two methods with documents the test sets,
// checks every request's signature, remembers each request's parameters and serves pictures
// under "/pics/<name>". The scene request can be held until the test opens the gate.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/InsertOrderedDictionary.h"
#include "server/http/SignedRequest.h"
#include "tests/support/LoopbackServer.h"

namespace tavemo::test {

class ShelfServer : public LoopbackServer {
 public:
  static constexpr const char* kAppKey = "SHELFTESTKEY";
  static constexpr const char* kAppSecret = "SHELFTESTSECRET0123456789ABCDEFG";
  static constexpr const char* kFailure = R"({"status":"failure","status_msg":"","data":{}})";

  ShelfServer() : verifier_(kAppKey, kAppSecret, 600, [] { return std::chrono::system_clock::now(); }) {
    routes().Get("/request/", [this](const httplib::Request& req, httplib::Response& res) {
      auto verdict = verifier_.verify(rawQuery(req));
      std::string body = kFailure;
      // A request that fails verification is answered with the failure body and not recorded, so
      // it does not show up in count().
      if (verdict.request) {
        const std::string method = verdict.request->method;
        const std::string sceneId = verdict.request->parameter("sceneId");
        // Waits before taking the mutex; holding it here would block the test's setters and
        // counts. A held request is therefore not counted until the gate opens.
        if (method == "tavemo.scene.get") waitAtGate();
        std::lock_guard lock(mutex_);
        requests_[method].push_back(verdict.request->parameters);
        if (method == "tavemo.scene.list") body = listAnswer_;
        else if (method == "tavemo.scene.get" && sceneAnswers_.count(sceneId)) body = sceneAnswers_[sceneId];
      }
      res.set_content(body, "application/json; charset=utf-8");
    });
    // Started last, once the route is in place.
    start();
  }
  // Stops here and not only in the base class, because the handler uses members that are gone by
  // the time the base destructor runs.
  ~ShelfServer() override { stop(); }

  std::string pictureUrl(const std::string& name) const { return url("/pics/" + name); }

  void setListAnswer(std::string body) {
    std::lock_guard lock(mutex_);
    listAnswer_ = std::move(body);
  }
  void setSceneAnswer(const std::string& sceneId, std::string body) {
    std::lock_guard lock(mutex_);
    sceneAnswers_[sceneId] = std::move(body);
  }
  void servePicture(const std::string& name, std::string bytes) { serve("/pics/" + name, std::move(bytes), "image/png"); }

  // The parameters of every request of a method, in arrival order.
  std::vector<InsertOrderedDictionary<std::string>> requests(const std::string& method) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(method);
    return found == requests_.end() ? std::vector<InsertOrderedDictionary<std::string>>{} : found->second;
  }
  std::size_t count(const std::string& method) const { return requests(method).size(); }
  int pictureHits(const std::string& name) const { return hits("/pics/" + name); }

 private:
  server::RequestVerifier verifier_;
  mutable std::mutex mutex_;
  std::string listAnswer_ = kFailure;
  std::map<std::string, std::string> sceneAnswers_;
  std::map<std::string, std::vector<InsertOrderedDictionary<std::string>>> requests_;
};

}  // namespace tavemo::test
