/*
 * Runs the local server over TLS and calls it through the app's own HTTP client, with certificates
 * made for the suite. A test starts the server with one certificate, then makes settings that name
 * an authority current, and only then sends requests, because the client works from the current
 * settings. The cases cover accepted and refused certificates, long answers, redirects between
 * https and http, stalled handshakes and starts that must fail. The stalled clients use raw
 * connections instead, since they must stop before a handshake is complete.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include <httplib.h>

#include "common/Json.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/http/HttpClient.h"
#include "server/LocalServer.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/ClientServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

// One set of certificates serves the whole suite, while each test has its own environment and
// server.
class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates = std::make_unique<TestCertificates>();
    dir = certificates->dir();
    made = certificates->made();
  }
  static void TearDownTestSuite() { certificates.reset(); }

  void SetUp() override {
    ASSERT_TRUE(made) << "the openssl command could not make the certificates";
    // The openssl command goes by the system's time, so the test clock is set to the same time.
    env.clock().set(std::chrono::system_clock::now());
  }

  // `certificate` is a base name: "server" selects server.pem and server.key. A failed start ends
  // only this function, not the test that called it. Servers started in the same test share one
  // data folder.
  void startServer(const std::string& certificate, std::function<void(server::FrontEndLimits&)> limits = {}) {
    server::LocalServer::Options options;
    options.frontEndLimits = std::move(limits);
    options.dataDir = env.root() / "server";
    options.passwordIterations = 1000;
    options.certFile = dir / (certificate + ".pem");
    options.keyFile = dir / (certificate + ".key");
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
  }

  // The app's settings for this server, checking it against `authority`.
  Settings appSettings(const std::string& authority) const {
    Settings s = clientSettingsFor(*server, "TLS-DEVICE", "Linux,6.1");
    s.caFile = (dir / (authority + ".pem")).string();
    return s;
  }

  // Waits for the outcome. The password is the same for each call, so an address registered
  // through here can log in with a second call.
  platform::http::Outcome call(const std::string& method, const std::string& email) {
    HiRequest r(Settings::current());
    r.setMethod(method);
    r.setParameterForKey("email", email);
    r.setParameterForKey("password", "secret-123");
    r.makeURL();
    return platform::http::HttpClient::shared().getSync(platform::http::Request(r.url()));
  }

  static inline std::unique_ptr<TestCertificates> certificates;
  static inline fs::path dir;
  static inline bool made = false;
  TestEnvironment env;
  std::unique_ptr<server::LocalServer> server;
};

TEST_F(TlsTest, TheAppLogsInOverHttpsCheckedAgainstItsConfiguredAuthority) {
  startServer("server");
  ASSERT_TRUE(server->baseUrl().starts_with("https://127.0.0.1:")) << server->baseUrl();
  Settings::setCurrent(appSettings("ca"));
  auto registered = call("tavemo.kx.register", "tls@example.com");
  ASSERT_TRUE(registered.ok()) << registered.error->message;
  auto login = call("tavemo.kx.login", "tls@example.com");
  ASSERT_TRUE(login.ok()) << login.error->message;
  Json packet = *parseJson(login.response.body);
  // A delivered answer can still report a failure in its body, so the status is checked apart from
  // ok().
  EXPECT_EQ(stringForKey(packet, "status"), "success") << login.response.body;
  EXPECT_FALSE(stringForKey(packet["data"]["user"], "usecret").empty()) << login.response.body;
}

TEST_F(TlsTest, AServerTheAuthorityDidNotVouchForIsRefused) {
  struct Case {
    const char* what;
    const char* certificate;
    const char* authority;
  } cases[] = {
      {"another authority", "server", "other"},
      {"a certificate for another host", "elsewhere", "ca"},
  };
  // Each case has one thing wrong: the first has the right host but an authority that did not sign
  // it, the second the right authority but a certificate for another host.
  for (const auto& c : cases) {
    startServer(c.certificate);
    Settings::setCurrent(appSettings(c.authority));
    auto outcome = call("tavemo.kx.register", std::string("refused-") + c.certificate + "@example.com");
    ASSERT_FALSE(outcome.ok()) << c.what;
    EXPECT_EQ(outcome.error->kind, platform::http::Error::Kind::Network) << c.what;
    // Nothing reached the methods: no account was made.
    auto rows = server->database().query("SELECT COUNT(*) AS n FROM accounts");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->front().at("n"), "0") << c.what;
    // The next round opens the same data folder, so this server has to stop first.
    server->stop();
  }
}

TEST_F(TlsTest, AnswersLongerThanOneTlsRecordArriveWhole) {
  startServer("server");
  Settings::setCurrent(appSettings("ca"));
  const std::string picture = "/m/kx/scenes/spring/header.jpg";
  // The leading "/" has to go, because joining an absolute path to the folder would replace the
  // folder.
  const auto size = fs::file_size(server::LocalServer::defaultContentDir() / picture.substr(1));
  // A TLS record holds at most 16 KiB of content, 16 << 10 = 16384 bytes, so only a larger file
  // needs a second record. A smaller picture would make this test prove nothing.
  ASSERT_GT(size, 16u << 10);
  auto outcome = platform::http::HttpClient::shared().getSync(
      platform::http::Request(server->baseUrl() + picture, platform::http::BodyKind::Picture));
  ASSERT_TRUE(outcome.ok()) << outcome.error->message;
  EXPECT_EQ(outcome.response.body.size(), size);
}

TEST_F(TlsTest, ARedirectFromHttpsToHttpIsRefusedBeforeAnythingIsSentInTheClear) {
  startServer("server");
  Settings::setCurrent(appSettings("ca"));
  LoopbackServer plain;
  plain.serve("/text", "plain", "text/plain");
  plain.routes().Get("/to", [](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(req.get_param_value("url"));
  });
  plain.start();
  // The redirector uses the certificate the client already accepts, so a refusal below is about
  // the redirect and not the handshake.
  httplib::SSLServer secure(certificates->pem("server").c_str(), certificates->key("server").c_str());
  secure.set_keep_alive_max_count(1);  // no idle connection for stop() to wait on
  secure.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(req.get_param_value("url"));
  });
  // Binding before the thread starts makes the port known for the URLs below.
  const int port = secure.bind_to_any_port("127.0.0.1");
  std::atomic<bool> served{false};
  std::thread serving([&] {
    secure.listen_after_bind();
    served = true;
  });
  // A stop before the loop runs would be lost: wait for it, as LoopbackServer does.
  struct Stop {
    httplib::SSLServer& server;
    std::thread& thread;
    std::atomic<bool>& served;
    // Runs on early returns from a failed ASSERT too, where destroying a thread that was not
    // joined would end the program. `served` lets the wait finish when the loop has already
    // returned and is_running() would stay false.
    ~Stop() {
      while (!server.is_running() && !served) std::this_thread::yield();
      server.stop();
      thread.join();
    }
  } stop{secure, serving, served};
  // The redirector at `to` sends the client on to `target`.
  auto via = [](const std::string& to, const std::string& target) {
    // The target is encoded as one parameter, so targets can be nested: each redirector decodes
    // one layer and passes the rest on, as in the http to https to http case.
    return to + "/to?url=" + httplib::detail::encode_query_param(target);
  };
  const std::string secureTo = "https://127.0.0.1:" + std::to_string(port);
  const std::string servedOverTls = server->baseUrl() + "/kx/about2";

  struct Case {
    const char* what;
    std::string url;
    bool followed;
  } cases[] = {
      {"https to http", via(secureTo, plain.url("/text")), false},
      {"http to https to http", via(plain.baseUrl(), via(secureTo, plain.url("/text"))), false},
      {"https to https", via(secureTo, servedOverTls), true},
  };
  for (const auto& c : cases) {
    auto outcome = platform::http::HttpClient::shared().getSync(platform::http::Request(c.url));
    if (c.followed) {
      ASSERT_TRUE(outcome.ok()) << c.what << ": " << outcome.error->message;
      EXPECT_EQ(outcome.response.url, servedOverTls) << c.what;
      continue;
    }
    ASSERT_FALSE(outcome.ok()) << c.what << ": answered " << outcome.response.url;
    // Refused, not Network: the client itself declines the step down, even when the chain began
    // with plain http.
    EXPECT_EQ(outcome.error->kind, platform::http::Error::Kind::Refused) << c.what << ": " << outcome.error->message;
    EXPECT_NE(outcome.error->message.find("https to http"), std::string::npos) << outcome.error->message;
  }
  EXPECT_EQ(plain.hits("/text"), 0) << "no request reached the plain server after TLS";
}

TEST_F(TlsTest, HandshakesThatNeverComeOrNeverEndAreCutOffAtTheirDeadline) {
  startServer("server", [](server::FrontEndLimits& limits) { limits.handshakeSeconds = 1; });
  // One client says nothing; another sends the first bytes of a hello and stops.
  RawConnection silent(server->port());
  RawConnection halfway(server->port());
  // The length is given because the fifth byte is zero; without it only the first four would be
  // sent.
  ASSERT_TRUE(halfway.send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)));
  for (RawConnection* connection : {&silent, &halfway}) {
    bool closed = false;
    connection->untilClosed(closed);
    EXPECT_TRUE(closed);
  }
  // The counts are waited for, as a client may see its connection close before the server has
  // counted it.
  EXPECT_TRUE(waitForCounts(*server, [](const auto& counts) { return counts.cutOff == 2; }));
  // The app is still served meanwhile and after.
  Settings::setCurrent(appSettings("ca"));
  EXPECT_TRUE(call("tavemo.kx.register", "after@example.com").ok());
}

TEST_F(TlsTest, ACertificateWithoutItsKeyOrAnUnreadableOneStopsTheStart) {
  server::LocalServer::Options options;
  options.dataDir = env.root() / "server";
  options.certFile = dir / "server.pem";
  std::string error;
  EXPECT_FALSE(server::LocalServer(options).start(error));
  EXPECT_NE(error.find("needs its key"), std::string::npos) << error;
  options.keyFile = dir / "elsewhere.key";  // not this certificate's key
  // Cleared so that the next check cannot match text left by the first failure.
  error.clear();
  EXPECT_FALSE(server::LocalServer(options).start(error));
  EXPECT_NE(error.find("cannot use the certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace tavemo::test
