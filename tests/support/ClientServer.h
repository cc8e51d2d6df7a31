#pragma once
// The local server started for a client test, with the client's settings pointed straight at it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/Settings.h"
#include "server/LocalServer.h"

namespace tavemo::test {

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
  Settings s;
  s.requestEndpoint = s.imageHost = s.mobileHost = server->baseUrl();
  s.appKey = server->settings().appKey;
  s.appSecret = server->settings().appSecret;
  s.deviceId = deviceId;
  s.client = client;
  Settings::setCurrent(s);
  return server;
}

}  // namespace tavemo::test
