#pragma once
// The local server on a free port with its food content, the client settings that reach it,
// a count of the endpoint calls per method, and a window with the driver on the manual clock.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "account/User.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ResponseCache.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Window.h"
#include "server/LocalServer.h"
#include "store/dao.h"
#include "tests/support/ClientServer.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

class FoodServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    env.clock().set(*HiRequest::parseRequestTime("2026-03-10 08:00:00"));
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    options.answerFault = [this](const std::string& method) {
      std::unique_lock lock(mutex);
      ++calls[method];
      released.wait(lock, [this] { return !held; });
      return truncate ? server::LocalServer::AnswerFault::Truncated : server::LocalServer::AnswerFault::None;
    };
    server = startServerForClient(options, "TEST-DEVICE", "Linux x86_64,6.1");
    ASSERT_TRUE(server);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    releaseAnswers();
    platform::RunLoop::main().advance(10);
    window->setRootViewController(nullptr);
    platform::RunLoop::main().runUntilIdle();
    if (server) server->stop();
    platform::http::ResponseCache::resetShared();
  }

  // A signed-in user of the given type, chosen for the advice or not.
  void signIn(const std::string& tizhi, bool beloved) {
    dao::getInstance()->DBVersionUpdateTo("2");
    ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", tizhi},
                                                       {"birthday", "19800101"}, {"beloved", beloved ? "1" : "0"}}),
              0);
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
  }

  // While held, the server's method answers wait, so a test can look at a screen while its
  // request is in flight (the answer would otherwise come while a tap or a load settles).
  void holdAnswers() {
    std::lock_guard lock(mutex);
    held = true;
  }
  void releaseAnswers() {
    {
      std::lock_guard lock(mutex);
      held = false;
    }
    released.notify_all();
  }

  int callsOf(const std::string& method) {
    std::lock_guard lock(mutex);
    return calls[method];
  }
  bool waitFor(const std::function<bool()>& done) { return test::waitFor(driver, done); }

  TestEnvironment env;
  std::unique_ptr<server::LocalServer> server;
  std::mutex mutex;
  std::map<std::string, int> calls;
  std::atomic<bool> truncate{false};
  bool held = false;
  std::condition_variable released;
  std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
  platform::ui::UIDriver driver{window};
};

}  // namespace tavemo::test
