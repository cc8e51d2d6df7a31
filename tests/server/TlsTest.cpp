#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "common/Json.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/http/HttpClient.h"
#include "server/LocalServer.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/ClientServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

// Certificates made for the test with the openssl command: two authorities, a server
// certificate for 127.0.0.1 and one for another host, both from the first authority.
class TlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("tavemo-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto run = [](const std::string& command) {
      return std::system(("cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    };
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string ca = "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign";
    made = run("openssl req -x509 " + key + " -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA " + ca) &&
           run("openssl req -x509 " + key + " -keyout other.key -out other.pem -days 2 -subj /CN=OtherCA " + ca);
    for (const auto& [name, san] : {std::pair<std::string, std::string>{"server", "IP:127.0.0.1"},
                                    {"elsewhere", "DNS:elsewhere.example"}}) {
      writeFile(dir / (name + ".ext"), "subjectAltName=" + san + "\n");
      made = made && run("openssl req " + key + " -keyout " + name + ".key -out " + name + ".csr -subj /CN=" + name) &&
             run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out " +
                 name + ".pem -extfile " + name + ".ext");
    }
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void SetUp() override {
    ASSERT_TRUE(made) << "the openssl command could not make the certificates";
    env.clock().set(std::chrono::system_clock::now());
  }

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

  platform::http::Outcome call(const std::string& method, const std::string& email) {
    HiRequest r(Settings::current());
    r.setMethod(method);
    r.setParameterForKey("email", email);
    r.setParameterForKey("password", "secret-123");
    r.makeURL();
    return platform::http::HttpClient::shared().getSync(platform::http::Request(r.url()));
  }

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
    server->stop();
  }
}

TEST_F(TlsTest, HandshakesThatNeverComeOrNeverEndAreCutOffAtTheirDeadline) {
  startServer("server", [](server::FrontEndLimits& limits) { limits.handshakeSeconds = 1; });
  // One client says nothing; another sends the first bytes of a hello and stops.
  RawConnection silent(server->port());
  RawConnection halfway(server->port());
  ASSERT_TRUE(halfway.send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)));
  for (RawConnection* connection : {&silent, &halfway}) {
    bool closed = false;
    connection->untilClosed(closed);
    EXPECT_TRUE(closed);
  }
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
  error.clear();
  EXPECT_FALSE(server::LocalServer(options).start(error));
  EXPECT_NE(error.find("cannot use the certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace tavemo::test
