#pragma once
// What the HTTP tests share: a fresh app folder, the test server, a client of their own, and a
// recorder of callbacks that the callbacks keep alive themselves.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ResponseCache.h"
#include "tests/platform/http/TestServer.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

struct Recorder {
  std::vector<platform::http::Response> finished;
  std::vector<platform::http::Error> failed;
  std::vector<platform::UserInfo> userInfo;
  bool allOnMainThread = true;
  std::thread::id mainThread = std::this_thread::get_id();

  std::size_t calls() const { return finished.size() + failed.size(); }

  platform::http::Callbacks callbacks(std::weak_ptr<void> owner = {}) {
    auto self = shared();
    platform::http::Callbacks c;
    c.owner = std::move(owner);
    c.finished = [self](const platform::http::Request& request, const platform::http::Response& response) {
      self->note(request);
      self->finished.push_back(response);
    };
    c.failed = [self](const platform::http::Request& request, const platform::http::Error& error) {
      self->note(request);
      self->failed.push_back(error);
    };
    return c;
  }

  static std::shared_ptr<Recorder> make() {
    auto r = std::make_shared<Recorder>();
    r->self_ = r;
    return r;
  }

 private:
  std::shared_ptr<Recorder> shared() { return self_.lock(); }
  void note(const platform::http::Request& request) {
    userInfo.push_back(request.userInfo);
    allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread &&
                      platform::RunLoop::main().isMainThread();
  }
  std::weak_ptr<Recorder> self_;
};

class HttpTest : public ::testing::Test {
 protected:
  ~HttpTest() override {
    // Leftover deliveries only reach recorders that they keep alive themselves.
    platform::RunLoop::main().runUntilIdle();
  }

  // Runs the main loop until `pred` holds; generous for a loaded machine.
  static bool waitFor(const std::function<bool()>& pred, double seconds = 30) {
    return platform::RunLoop::main().runUntil(pred, seconds);
  }

  platform::http::Request request(const std::string& path) const {
    platform::http::Request r(server.url(path));
    return r;
  }

  std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
  TestEnvironment app{{.fileSystem = files}};
  TestServer server;
  platform::http::HttpClient client;
};

}  // namespace tavemo::test
