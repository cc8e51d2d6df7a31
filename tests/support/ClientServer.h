#pragma once
// The local server started for a client test, with the client's settings pointed straight at it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/Json.h"
#include "net/Settings.h"
#include "platform/http/HttpClient.h"
#include "server/LocalServer.h"

namespace tavemo::test {

// Fresh client settings that reach `server` (at `endpoint` when one stands in front of it,
// such as a proxy), as the device `deviceId` on `client` ("model,system version").
inline Settings clientSettingsFor(const server::LocalServer& server, const std::string& deviceId,
                                  const std::string& client, const std::string& endpoint = "") {
  Settings s;
  s.requestEndpoint = s.imageHost = s.mobileHost = endpoint.empty() ? server.baseUrl() : endpoint;
  s.appKey = server.settings().appKey;
  s.appSecret = server.settings().appSecret;
  s.deviceId = deviceId;
  s.client = client;
  return s;
}

// Starts the local server with `options` and makes fresh client settings that reach it, as
// the device `deviceId` on `client` ("model,system version"). Null, with a test failure,
// when the server does not start.
inline std::unique_ptr<server::LocalServer> startServerForClient(server::LocalServer::Options options,
                                                                 const std::string& deviceId,
                                                                 const std::string& client = "") {
  auto server = std::make_unique<server::LocalServer>(std::move(options));
  std::string error;
  if (!server->start(error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  Settings::setCurrent(clientSettingsFor(*server, deviceId, client));
  return server;
}

// The JSON packet of an exchange's answer; null, with a test failure, when there was no
// answer or it is not JSON.
inline Json packetOf(const platform::http::Outcome& outcome) {
  if (!outcome.ok()) {
    ADD_FAILURE() << "no answer: " << outcome.error->message;
    return Json();
  }
  auto packet = parseJson(outcome.response.body);
  EXPECT_TRUE(packet) << outcome.response.body;
  return packet ? *packet : Json();
}

}  // namespace tavemo::test
