// The login lockout on the server's database, with client addresses of its own choosing
// (every test request comes from 127.0.0.1) and times given directly.

#include "platform/foundation/Clock.h"
#include "server/rules/LoginThrottle.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

using server::LoginThrottle;

class LoginThrottleTest : public EngineServerFixture {
 protected:
  static server::RequestLimits smallLimits() {
    server::RequestLimits limits;
    limits.loginPerDevice = {3, 900, 900};
    limits.loginPerClient = {5, 900, 900};
    limits.loginPerEmail = {8, 3600, 30};
    return limits;
  }

  void SetUp() override {
    EngineServerFixture::SetUp();
    start = platform::Clock::currentTime();
  }

  // An attempt on the owner's e-mail `seconds` after the start.
  LoginThrottle::Attempt attempt(const std::string& device, const std::string& client, int seconds = 0) {
    return LoginThrottle(server->database(), limits).begin(who(device, client), start + std::chrono::seconds(seconds));
  }
  void succeeded(const std::string& device, const std::string& client) {
    LoginThrottle(server->database(), limits).succeeded(who(device, client));
  }
  static LoginThrottle::Who who(const std::string& device, const std::string& client) {
    return {"owner@example.com", device, client};
  }
  static std::string outcome(const LoginThrottle::Attempt& a) {
    if (a.minutesLocked) return "locked " + std::to_string(a.minutesLocked) + " min";
    if (a.secondsSpaced) return "spaced " + std::to_string(a.secondsSpaced) + " s";
    if (!a.allowed) return "not counted";
    return a.lastChance ? "last chance" : "allowed";
  }

  const server::RequestLimits limits = smallLimits();
  std::chrono::system_clock::time_point start;
};

TEST_P(LoginThrottleTest, AGuesserLocksOutOnlyTheirOwnDeviceAndAddressAndOnlySpacesTheEmail) {
  struct Step {
    const char* device;
    const char* client;
    const char* outcome;
  } guesses[] = {
      {"G1", "10.0.0.1", "allowed"},
      {"G1", "10.0.0.1", "allowed"},
      {"G1", "10.0.0.1", "last chance"},  // the device's third
      {"G1", "10.0.0.1", "locked 15 min"},
      {"G2", "10.0.0.1", "allowed"},      // another device from the same address
      {"G3", "10.0.0.1", "last chance"},  // the address's fifth
      {"G4", "10.0.0.1", "locked 15 min"},
  };
  for (const auto& g : guesses) EXPECT_EQ(outcome(attempt(g.device, g.client)), g.outcome) << g.device;
  // The owner, on a device and an address that have not failed, gets in.
  EXPECT_EQ(outcome(attempt("OWNER", "10.0.0.9")), "allowed");
  succeeded("OWNER", "10.0.0.9");

  // Guesses from everywhere: past the e-mail's eight, attempts come 30 s apart, the owner's too.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outcome(attempt("D" + std::to_string(i), "10.0.1." + std::to_string(i))), "allowed");
  EXPECT_EQ(outcome(attempt("D9", "10.0.1.9", 1)), "spaced 29 s");
  EXPECT_EQ(outcome(attempt("OWNER", "10.0.0.9", 1)), "spaced 29 s");
  EXPECT_EQ(outcome(attempt("OWNER", "10.0.0.9", 30)), "allowed");
  succeeded("OWNER", "10.0.0.9");

  // The lockouts end on time.
  EXPECT_EQ(outcome(attempt("G1", "10.0.0.1", 899)), "locked 1 min");
  EXPECT_EQ(outcome(attempt("G1", "10.0.0.1", 900)), "allowed");
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginThrottleTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
