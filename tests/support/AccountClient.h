#pragma once
// The accounts client driven as the app drives it, against the local server: one exchange of a transmitter run to its delegate's callback, a
// login or registration stored as the account screens store it, and one run of the sync
// processor to the end of its download merge.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "account/DataSyncUpProcessor.h"
#include "account/DataTransmitter.h"
#include "account/User.h"
#include "common/Json.h"
#include "net/Settings.h"
#include "platform/foundation/RunLoop.h"
#include "server/LocalServer.h"
#include "tests/support/ClientServer.h"

namespace tavemo::test {

// What a transmitter's delegate was told.
struct TransmitterRecorder : DataTransmitterDelegate {
  std::optional<bool> finished;
  TransmitterMap map;
  void downloadFinished(const TransmitterMap& m) override { finished = true, map = m; }
  void downloadFailed(const TransmitterMap& m) override { finished = false, map = m; }
};

// Runs one exchange started by `start` to its delegate callback.
inline std::shared_ptr<TransmitterRecorder> runExchange(const std::map<std::string, std::string>& input,
                                                        const std::function<void(DataTransmitter&)>& start) {
  auto transmitter = std::make_shared<DataTransmitter>(input);
  auto recorder = std::make_shared<TransmitterRecorder>();
  transmitter->setDelegate(recorder);
  start(*transmitter);
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return recorder->finished.has_value(); }, 60));
  return recorder;
}

// Registers (or logs in) and stores the login as the account screens do; the uid, empty on failure.
inline std::string signInWithServer(const std::string& email, const std::string& password, bool registering) {
  auto r = runExchange({{"email", email}, {"password", password}}, [&](DataTransmitter& t) {
    registering ? t.startRegister() : t.startLogin();
  });
  if (!r->finished.value_or(false) || !r->map) {
    ADD_FAILURE() << (r->map ? r->map->dump() : "no answer");
    return {};
  }
  std::string uid = stringForKey((*r->map)["data"]["user"], "uid");
  EXPECT_TRUE(User::setCurrentUserID(uid, registering, email));
  return uid;
}

// One sync run of the current app instance, to the end of its download merge.
inline void runSync() {
  auto processor = std::make_shared<DataSyncUpProcessor>();
  processor->start();
  processor->operationQueue().waitUntilAllOperationsAreFinished();
  auto transmitter = processor->transmitter();
  ASSERT_TRUE(transmitter);
  EXPECT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return transmitter->state() == DataTransmitter::State::Idle; }, 60));
}

}  // namespace tavemo::test
