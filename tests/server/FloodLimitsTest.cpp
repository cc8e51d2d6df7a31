// Registrations and reset mails held to their limits per client address, device and e-mail,
// set low in settings.json and passed on the manual clock.

#include <filesystem>

#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

class FloodLimitsTest : public EngineServerFixture {
 protected:
  void SetUp() override {
    EngineServerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Json settings = Json::object();
    settings["limits"] = *parseJson(R"({
      "registerPerDevice": {"count": 2, "seconds": 3600},
      "registerPerClient": {"count": 3, "seconds": 3600},
      "resetPerEmail": {"count": 2, "seconds": 3600},
      "resetPerDevice": {"count": 3, "seconds": 3600},
      "resetPerClient": {"count": 4, "seconds": 3600}
    })");
    writeFile(env.root() / "server" / "settings.json", settings.dump());
    restartWithCheapHashing();
  }

  // One request from `device`, a second after the one before.
  // With `forwardedFor`, sent as a proxy would.
  Json call(const std::string& device, const std::string& method,
            const std::vector<std::pair<std::string, std::string>>& parameters, const std::string& forwardedFor = {}) {
    HiRequest r(clientSettingsFor(*server, device, "Linux x86_64,6.1"));
    r.setMethod(method);
    for (const auto& [key, value] : parameters) r.setParameterForKey(key, value);
    r.makeURL();
    Json packet;
    if (forwardedFor.empty()) {
      packet = answer(r.url());
    } else {
      auto res = client->Get(target(r.url()).c_str(), {{"X-Forwarded-For", forwardedFor}});
      auto parsed = res ? parseJson(res->body) : std::nullopt;
      EXPECT_TRUE(parsed) << "no JSON answer for " << method;
      if (parsed) packet = *parsed;
    }
    env.clock().advanceBy(1);
    return packet;
  }
  Json registration(const std::string& device, const std::string& email, const std::string& forwardedFor = {}) {
    return call(device, "tavemo.kx.register", {{"email", email}, {"password", "secret-123"}}, forwardedFor);
  }
  Json reset(const std::string& device, const std::string& email) {
    return call(device, "tavemo.user.iforget", {{"email", email}});
  }

  std::string count(const std::string& table) {
    auto rows = server->database().query("SELECT COUNT(*) AS n FROM " + table);
    return rows ? rows->front().at("n") : "?";
  }
  std::size_t mails() const {
    std::error_code ec;
    auto files = fs::directory_iterator(env.root() / "server" / "outbox", ec);
    return ec ? 0 : static_cast<std::size_t>(std::distance(fs::begin(files), fs::end(files)));
  }
};

std::string outcomeOf(const Json& p) {
  std::string status = stringForKey(p, "status");
  return status == "success" ? status : stringForKey(p, "status_msg");
}

TEST_P(FloodLimitsTest, RegistrationsStopAtTheLimitOfTheirDeviceAndOfTheirAddress) {
  constexpr const char* kTooOften = "注册太频繁，请60分钟后再试";
  struct Step {
    const char* device;
    const char* email;
    const char* outcome;
  } steps[] = {
      {"PHONE-A", "a1@example.com", "success"},
      {"PHONE-A", "a2@example.com", "success"},
      {"PHONE-A", "a3@example.com", kTooOften},  // the device's two
      {"PHONE-B", "b1@example.com", "success"},
      {"PHONE-C", "c1@example.com", kTooOften},  // the address's three
  };
  for (const auto& s : steps) EXPECT_EQ(outcomeOf(registration(s.device, s.email)), s.outcome) << s.email;
  EXPECT_EQ(count("accounts"), "3");

  // A limit holds over any hour: the address is free again when its first registration is
  // an hour old, not before.
  env.clock().advanceBy(3600 - 6);
  EXPECT_EQ(outcomeOf(registration("PHONE-C", "c1@example.com")), "注册太频繁，请1分钟后再试");
  EXPECT_EQ(outcomeOf(registration("PHONE-C", "c1@example.com")), "success");
  EXPECT_EQ(count("accounts"), "4");
}

TEST_P(FloodLimitsTest, ResetMailsStopAtTheLimitOfTheAddressAskedForTheDeviceAndTheClient) {
  for (const char* email : {"x@example.com", "y@example.com"})
    ASSERT_EQ(outcomeOf(registration(email[0] == 'x' ? "PHONE-X" : "PHONE-Y", email)), "success");
  constexpr const char* kTooOften = "找回密码的邮件发得太频繁，请60分钟后再试";
  struct Step {
    const char* device;
    const char* email;
    const char* outcome;
  } steps[] = {
      {"PHONE-A", "x@example.com", "success"},
      {"PHONE-A", "x@example.com", "success"},
      {"PHONE-A", "x@example.com", kTooOften},  // the e-mail's two
      {"PHONE-B", "X@EXAMPLE.COM", kTooOften},  // the same e-mail whatever its case
      {"PHONE-A", "y@example.com", "success"},
      {"PHONE-A", "y@example.com", kTooOften},  // the device's three
      {"PHONE-B", "y@example.com", "success"},
      {"PHONE-C", "nobody@example.com", kTooOften},  // the address's four
  };
  for (const auto& s : steps) {
    Json p = reset(s.device, s.email);
    EXPECT_EQ(outcomeOf(p), s.outcome) << s.device << " " << s.email;
    if (outcomeOf(p) == kTooOften) {
      EXPECT_EQ(stringForKey(p, "status_no"), "0");
    }
  }
  EXPECT_EQ(mails(), 4u);
  EXPECT_EQ(count("password_resets"), "4");
}

// Behind a trusted proxy each client behind it has its own allowance; from anyone else the
// forwarding header is ignored, so it cannot buy a sender a fresh one.
TEST_P(FloodLimitsTest, AddressesForwardedByATrustedProxyAreCountedEachOnItsOwn) {
  constexpr const char* kTooOften = "注册太频繁，请60分钟后再试";
  server::LocalServer::Options proxied;
  proxied.frontEndLimits = [](server::FrontEndLimits& limits) { limits.trustedProxies = {"127.0.0.1"}; };
  restartWithCheapHashing(proxied);
  struct Step {
    const char* device;
    const char* forwardedFor;
    const char* outcome;
  } behindProxy[] = {
      {"PHONE-A", "203.0.113.1", "success"}, {"PHONE-B", "203.0.113.1", "success"},
      {"PHONE-C", "203.0.113.1", "success"}, {"PHONE-D", "203.0.113.1", kTooOften},  // that client's three
      {"PHONE-E", "203.0.113.2", "success"},                                         // another client's own
  };
  int n = 0;
  for (const auto& s : behindProxy)
    EXPECT_EQ(outcomeOf(registration(s.device, "p" + std::to_string(++n) + "@example.com", s.forwardedFor)), s.outcome)
        << s.device;

  restartWithCheapHashing();  // no proxy trusted: every request is the peer's, 127.0.0.1
  Step direct[] = {
      {"PHONE-F", "198.51.100.1", "success"}, {"PHONE-G", "198.51.100.2", "success"},
      {"PHONE-H", "198.51.100.3", "success"}, {"PHONE-I", "198.51.100.4", kTooOften},
  };
  for (const auto& s : direct)
    EXPECT_EQ(outcomeOf(registration(s.device, "d" + std::to_string(++n) + "@example.com", s.forwardedFor)), s.outcome)
        << s.device;
}

INSTANTIATE_TEST_SUITE_P(Engines, FloodLimitsTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
