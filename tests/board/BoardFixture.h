#pragma once
// The board strip on a window, on the manual clock, in a fresh app folder, talking to the
// real local server; a signed-in user whose family members a test adds.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "account/User.h"
#include "board/YijiBoardViewController.h"
#include "net/Settings.h"
#include "platform/device/LocationManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/ResponseCache.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/Window.h"
#include "server/LocalServer.h"
#include "store/dao.h"
#include "tests/support/ClientServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

class BoardFixture : public ::testing::Test {
 protected:
  BoardFixture() : window_(std::make_shared<platform::ui::Window>()), driver_(window_) {}
  platform::ManualClock& clock() { return env_.clock(); }
  const platform::AppFolders& folders() const { return env_.folders(); }

  void SetUp() override {
    clock().set(at("20260310", 9, 20));
    server::LocalServer::Options options;
    options.dataDir = env_.root() / "server";
    options.answerFault = [this](const std::string& method) {
      if (method == YiJiBoard::kMethod) ++boardRequests_;
      return method == faultMethod_ || faultMethod_.empty() ? fault_.load() : server::LocalServer::AnswerFault::None;
    };
    server_ = startServerForClient(options, "TEST-DEVICE");
    ASSERT_TRUE(server_);
    platform::device::LocationManager::setSimulatedPosition(std::nullopt);
    platform::device::LocationManager::setLocationServicesEnabled(true);
    dao::getInstance()->DBVersionUpdateTo("2");
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_->setRootViewController(nullptr);
    board_.reset();
    platform::RunLoop::main().runUntilIdle();
    // Stopped before the environment goes: its answers may still be on their way.
    server_.reset();
  }

  // Local time on a "yyyyMMdd" day.
  static TimePoint at(const char* day, int hour, int minute) {
    return *parseDay(day) + std::chrono::hours(hour) + std::chrono::minutes(minute);
  }

  void addUser(const std::string& city, const std::string& province, const std::string& birthday = "19800101") {
    ValueMap row{{"uid", "12"}, {"name", "我"}, {"tizhi", "B"}, {"birthday", birthday}, {"gender", "2"},
                 {"has_local_change", "0"}, {"city", city}, {"province", province}};
    ASSERT_GT(dao::getInstance()->insertInto("user", row), 0);
    ASSERT_TRUE(User::setCurrentUserID("12", false, "me@example.com"));
  }
  void addMember(const std::string& rid, const std::string& name, const std::string& city,
                 const std::string& province, const std::string& birthday = "19550505") {
    ValueMap row{{"uid", "12"}, {"rid", rid},         {"name", name},         {"status", "1"},
                 {"tizhi", "C"}, {"birthday", birthday}, {"city", city}, {"province", province},
                 {"has_local_change", "0"}};
    ASSERT_GT(dao::getInstance()->insertInto("relations", row), 0);
  }

  // Shows the strip and waits for a board answer on every page.
  // Shows the strip; its answers arrive once the run loop runs.
  void showBoard(bool settle = true) {
    board_ = std::make_shared<YijiBoardViewController>();
    window_->setRootViewController(board_);
    if (settle) driver_.settle();
  }
  bool waitForAnswers() {
    bool done = platform::RunLoop::main().runUntil(
        [&] {
          for (const auto& page : board_->allPersonsYijiSingleView)
            if (page->isFirstRequest) return false;
          return true;
        },
        20);
    driver_.settle();
    return done;
  }
  std::shared_ptr<YijiSinglePersonViewController> page(std::size_t i) const {
    return board_->allPersonsYijiSingleView.at(i);
  }

  TestEnvironment env_;
  TimeZoneScope zone_{"Asia/Shanghai"};
  std::unique_ptr<server::LocalServer> server_;
  std::atomic<int> boardRequests_{0};
  std::atomic<server::LocalServer::AnswerFault> fault_{server::LocalServer::AnswerFault::None};
  std::string faultMethod_;  // empty: every method; set before the server answers anything
  std::shared_ptr<platform::ui::Window> window_;
  platform::ui::UIDriver driver_;
  std::shared_ptr<YijiBoardViewController> board_;
};

}  // namespace tavemo::test
