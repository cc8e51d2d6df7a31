#pragma once
// The real local server on loopback behind a fault proxy, and app instances in this process,
// each with its own folders (documents, preferences), switched in turn.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/DataSyncUpProcessor.h"
#include "account/DataTransmitter.h"
#include "account/User.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "server/LocalServer.h"
#include "shopping/Todo.h"
#include "store/dao.h"
#include "tests/support/AccountClient.h"
#include "tests/support/ClientServer.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

class SyncFixture : public ::testing::Test {
 protected:
  using Recorder = TransmitterRecorder;

  void SetUp() override {
    env.clock().set(*HiRequest::parseRequestTime("2026-01-01 08:00:00"));
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    options.passwordIterations = 1000;  // the hash's cost is not what these tests look at
    options.database = serverDatabase();
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    proxy = std::make_unique<FaultProxy>(server->port());
  }
  void TearDown() override {
    platform::RunLoop::main().runUntilIdle();
  }

  // The server's database: its own SQLite file unless a test names another.
  virtual std::string serverDatabase() const { return {}; }

  // Makes the named app instance the current one (its own folders and shared objects).
  void use(const std::string& instance) {
    auto folders = platform::AppFolders::at(env.root() / instance);
    folders.create();
    // As a process of its own would: nothing shared stays from the instance before.
    env.restart();
    env.environment().setFolders(folders);
    Settings::setCurrent(
        clientSettingsFor(*server, "DEVICE-" + instance, "Linux x86_64,6.1", endpoint.empty() ? proxy->baseUrl() : endpoint));
    registerTodoUpload();  // as the app does at start
    dao::getInstance()->DBVersionUpdateTo("2");
  }

  // Runs one exchange started by `start` to its delegate callback.
  std::shared_ptr<Recorder> exchange(const std::map<std::string, std::string>& input,
                                     const std::function<void(DataTransmitter&)>& start) {
    return runExchange(input, start);
  }
  // Registers (or logs in) and stores the login as the account screens do; the uid.
  std::string signIn(const std::string& email, const std::string& password, bool registering) {
    return signInWithServer(email, password, registering);
  }
  // One sync run of the current instance, to the end of its download merge.
  void sync() { runSync(); }

  Rows local(const std::string& sql) { return dao::getInstance()->executeQuery(sql).value_or(Rows{}); }
  std::vector<server::ServerDatabase::Row> remote(const std::string& sql, const server::ServerDatabase::Values& v = {}) {
    auto rows = server->database().query(sql, v);
    EXPECT_TRUE(rows) << server->database().lastError();
    return rows.value_or(std::vector<server::ServerDatabase::Row>{});
  }

  TestEnvironment env;
  std::unique_ptr<server::LocalServer> server;
  std::unique_ptr<FaultProxy> proxy;
  std::string endpoint;  // empty: through the proxy
};

}  // namespace tavemo::test
