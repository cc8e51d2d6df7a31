#pragma once
// A local server on a free loopback port with its own data folder (and, on PostgreSQL, its own
// schema), the client settings that reach it, and a plain HTTP client that sends URLs exactly
// as they are built. ServerFixture runs on SQLite; EngineServerFixture on each engine of
// allEngines(), for the tests whose subject is the server's data.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Json.h"
#include "net/HiRequest.h"
#include "server/LocalServer.h"
#include "tests/server/TestDatabase.h"
#include "tests/support/ClientServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {

// Waits (twenty seconds at most) until the server's front-end counts satisfy `done`: a count
// can lag the close a client sees.
inline bool waitForCounts(const server::LocalServer& server,
                          const std::function<bool(const server::HttpFrontEnd::Counts&)>& done) {
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); std::chrono::steady_clock::now() < until;) {
    if (done(server.connectionCounts())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done(server.connectionCounts());
}

template <class Base>
class BasicServerFixture : public Base {
 protected:
  virtual TestEngine engine() const { return TestEngine::Sqlite; }

  void SetUp() override {
    env.clock().set(*HiRequest::parseRequestTime("2026-01-01 08:00:00"));
    if (engine() == TestEngine::Postgres) {
      if (!PostgresSchema::available()) GTEST_SKIP() << kPostgresSkipped;
      schema = std::make_unique<PostgresSchema>();
      ASSERT_TRUE(schema->ok()) << schema->error();
    }
    startServer();
  }

  void startServer(server::LocalServer::Options options = {}) {
    if (options.dataDir.empty()) options.dataDir = env.root() / "server";
    if (schema && options.database.empty()) options.database = schema->conninfo();
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    client = std::make_unique<httplib::Client>(server->baseUrl());
    client->set_url_encode(false);
  }

  // The server again on the same data, with a cheap password hash: for tests of many logins
  // and registrations, whose rules do not depend on the hash's cost.
  void restartWithCheapHashing(server::LocalServer::Options options = {}) {
    server->stop();
    options.passwordIterations = 1000;
    startServer(options);
  }

  Settings clientSettings() const { return clientSettingsFor(*server, "TEST-DEVICE", "Linux x86_64,6.1"); }

  HiRequest request(const std::string& method) const {
    HiRequest r(clientSettings());
    r.setMethod(method);
    return r;
  }

  // A one-time URL of `method`, signed with the user's fields when they are given.
  std::string signedUrl(const std::string& method, const std::vector<std::pair<std::string, std::string>>& parameters,
                        const std::string& uid = "0", const std::string& usecret = "0") const {
    HiRequest r = request(method);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    r.setUid(uid);
    r.setUsecret(usecret);
    r.makeURL();
    return r.url();
  }

  // A link to one of the server's pages as the More screen signs it: the e-mail, an empty
  // password, and the user fields only for a signed-in user.
  std::string pageLink(const std::string& path, const std::string& method, const std::string& uid = {},
                       const std::string& usecret = {}) const {
    HiRequest r = request(method);
    r.setRequestUrl(server->baseUrl() + path);
    r.setParameterForKey("email", uid.empty() ? "" : "page@example.com");
    r.setParameterForKey("password", "");
    if (!uid.empty()) {
      r.setUid(uid);
      r.setUsecret(usecret);
    }
    r.makeURL();
    return r.url();
  }

  // Path and query of a URL on this server.
  std::string target(const std::string& url) const { return url.substr(server->baseUrl().size()); }

  httplib::Result get(const std::string& url) { return client->Get(target(url).c_str()); }

  // The answer of the request endpoint as JSON; a failed test when there is none.
  Json answer(const std::string& url) {
    auto res = get(url);
    if (!res) {
      ADD_FAILURE() << "no answer for " << url;
      return Json();
    }
    EXPECT_EQ(res->status, 200);
    auto packet = parseJson(res->body);
    if (!packet) ADD_FAILURE() << "not JSON: " << res->body;
    return packet ? *packet : Json();
  }

  // Adds an account with the given access secret; its uid.
  std::string addAccount(const std::string& email, const std::string& usecret) {
    auto id = server->database().insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)", {email, usecret});
    EXPECT_TRUE(id) << server->database().lastError();
    return id ? std::to_string(*id) : std::string();
  }

  TestEnvironment env;
  std::unique_ptr<PostgresSchema> schema;  // outlives the server that uses it
  std::unique_ptr<server::LocalServer> server;
  std::unique_ptr<httplib::Client> client;
};

using ServerFixture = BasicServerFixture<::testing::Test>;

class EngineServerFixture : public BasicServerFixture<::testing::TestWithParam<TestEngine>> {
 protected:
  TestEngine engine() const override { return GetParam(); }
};

}  // namespace tavemo::test
