#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "net/Settings.h"
#include "protocol/BuildDefaults.h"
#include "server/LocalServer.h"
#include "tests/server/ChildProcess.h"
#include "tests/support/ClientServer.h"
#include "tests/support/ClientSettings.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

struct Started {
  bool ok;
  std::string error;
};

// Sets the data folder alone, so a test that starts this way runs on the defaults of the other
// options.
server::LocalServer::Options optionsFor(const fs::path& dataDir) {
  server::LocalServer::Options o;
  o.dataDir = dataDir;
  return o;
}

// The server lives only as long as this call and is gone when the caller looks at the folder. That
// is why the outcome is copied into a Started, and why the files can be read afterwards without a
// running server beside them.
Started startIn(const fs::path& dataDir) {
  server::LocalServer s(optionsFor(dataDir));
  std::string error;
  bool ok = s.start(error);
  return {ok, error};
}

// Keeps the nine permission bits and drops the file type, so the result compares directly with an
// octal mode such as 0600. The struct starts zeroed: if stat() fails the result is 0, which fails
// such a comparison.
mode_t modeOf(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(ServerStart, KeepsItsSecretAndDataAcrossRestarts) {
  TestEnvironment env;
  fs::path data = env.root() / "server";
  std::string secret, uid;
  {
    // The inner block destroys this server before the second one opens the same folder. Only the
    // secret and the uid are carried out of it, to be compared with what the second start finds.
    server::LocalServer s(optionsFor(data));
    std::string error;
    ASSERT_TRUE(s.start(error)) << error;
    secret = s.settings().appSecret;
    EXPECT_TRUE(server::ServerSettings::isValidSecret(secret)) << secret;
    // The build's shared secret, not one of its own that no app would know.
    EXPECT_EQ(secret, BuildDefaults::appSecret());
    EXPECT_EQ(s.settings().timestampWindowSeconds, 300);
    auto id = s.database().insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)", {"e@example.com", "X"});
    ASSERT_TRUE(id);
    uid = std::to_string(*id);
    // The disease catalogue starts from the content's seed.
    auto diseases = s.database().query("SELECT name FROM disease_list WHERE id = '1'");
    ASSERT_TRUE(diseases);
    ASSERT_EQ(diseases->size(), 1u);
    EXPECT_EQ(diseases->front().at("name"), "高血压");

    Json client = *parseJson(readFile(data / "client-settings.json"));
    EXPECT_EQ(stringForKey(client, "requestEndpoint"), s.baseUrl());
    EXPECT_EQ(stringForKey(client, "appsecret"), secret);
    EXPECT_EQ(modeOf(data / "client-settings.json"), 0600);
    EXPECT_FALSE(fs::exists(data / "settings.json"));  // nothing of its own to keep
  }
  server::LocalServer again(optionsFor(data));
  std::string error;
  ASSERT_TRUE(again.start(error)) << error;
  EXPECT_EQ(again.settings().appSecret, secret);
  auto rows = again.database().query("SELECT email FROM accounts WHERE uid = ?", {uid});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  // Ids issued for members and exams stay clear of the devices' temporary ids.
  auto member = again.database().insert("INSERT INTO members (uid, name) VALUES (?, ?)", {uid, "妈妈"});
  ASSERT_TRUE(member);
  EXPECT_GT(*member, 100000);
}

TEST(ServerStart, RefusesBrokenSettingsAndDatabasesWithAClearError) {
  struct Case {
    const char* what;
    const char* settings;  // null: no settings file
    const char* database;  // null: no database file
    const char* error;
  } cases[] = {
      {"settings not JSON", "{oops", nullptr, "settings.json is not a JSON object"},
      {"short secret", R"({"appsecret":"SHORT"})", nullptr, "\"appsecret\" must be 32 capital letters and digits"},
      {"window zero", R"({"timestampWindowSeconds":0})", nullptr, "\"timestampWindowSeconds\" must be"},
      {"version text", R"({"currentVersion":"new"})", nullptr, "\"currentVersion\" must be numbers"},
      {"secret a number", R"({"appsecret":5})", nullptr, "\"appsecret\" must be text"},
      {"database not reachable", R"({"database":"postgresql://tavemo:hunter2@/x?host=/nonexistent-tavemo"})", nullptr,
       "cannot connect to PostgreSQL"},
      {"database a number", R"({"database":5})", nullptr, "\"database\" must be text"},
      {"no connections", R"({"databaseConnections":0})", nullptr, "\"databaseConnections\" must be a whole number"},
      {"limits not an object", R"({"limits":[]})", nullptr, "\"limits\" must be an object"},
      {"an unknown limit", R"({"limits":{"registerPerIp":{"count":1,"seconds":60}}})", nullptr,
       "no limit is called \"registerPerIp\""},
      {"a limit of none", R"({"limits":{"registerPerClient":{"count":0,"seconds":60}}})", nullptr,
       "\"count\" must be a whole number from 1"},
      {"a lockout on a flood limit", R"({"limits":{"resetPerEmail":{"count":1,"seconds":60,"lockSeconds":60}}})",
       nullptr, "\"lockSeconds\" is not one of its fields"},
      {"a cap above the form", R"({"limits":{"feedbackMaxBytes":1048576}})", nullptr,
       "\"feedbackMaxBytes\" must be a whole number"},
      {"no request time", R"({"requestSeconds":0})", nullptr, "\"requestSeconds\" must be a whole number of seconds"},
      {"a tiny head", R"({"headerBytes":100})", nullptr, "\"headerBytes\" must be a whole number of bytes from 1024"},
      {"a proxy by name", R"({"trustedProxies":["proxy.example"]})", nullptr, "\"trustedProxies\" must be a list"},
      {"a proxy list as text", R"({"trustedProxies":"10.0.0.1"})", nullptr, "\"trustedProxies\" must be a list"},
      {"corrupt database", nullptr, "this is not a database, only some text that is long enough to look like a header.",
       "is not a sound database"},
  };
  for (const auto& c : cases) {
    TestEnvironment env;
    fs::path data = env.root() / "server";
    if (c.settings) writeFile(data / "settings.json", c.settings);
    if (c.database) writeFile(data / "server.db", std::string(c.database) + std::string(4096, 'x'));
    Started started = startIn(data);
    EXPECT_FALSE(started.ok) << c.what;
    EXPECT_NE(started.error.find(c.error), std::string::npos) << c.what << ": " << started.error;
    EXPECT_EQ(started.error.find("hunter2"), std::string::npos) << "a password is never shown: " << started.error;
    if (c.settings) {
      EXPECT_EQ(readFile(data / "settings.json"), c.settings) << "left as it was";
    }
  }
}

TEST(ServerStart, TakesTheFrontEndsLimitsFromTheSettingsWithTheOptionsOverThem) {
  TestEnvironment env;
  fs::path data = env.root() / "server";
  writeFile(data / "settings.json",
            R"({"requestSeconds":7,"keepAliveSeconds":9,"connectionsPerAddress":3,"uploadBytes":2048,)"
            R"("trustedProxies":["::0001","10.0.0.9"]})");
  server::LocalServer::Options options = optionsFor(data);
  options.frontEndLimits = [](server::FrontEndLimits& limits) { limits.handshakeSeconds = 4; };
  server::LocalServer s(options);
  std::string error;
  ASSERT_TRUE(s.start(error)) << error;
  const server::FrontEndLimits& limits = s.settings().frontEnd;
  EXPECT_EQ(limits.requestSeconds, 7);
  EXPECT_EQ(limits.keepAliveSeconds, 9);
  EXPECT_EQ(limits.connectionsPerAddress, 3);
  EXPECT_EQ(limits.handshakeSeconds, 4);
  EXPECT_EQ(limits.headerBytes, server::FrontEndLimits().headerBytes);
  EXPECT_EQ(limits.trustedProxies, (std::vector<std::string>{"::1", "10.0.0.9"}));
  // The endpoint's body bound is weighed before the body is read.
  HiRequest upload(clientSettingsFor(s, "LIMIT-DEVICE", "Linux,6.1"));
  upload.setMethod("tavemo.userinfo.upload");
  auto uid = s.database().insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)", {"b@example.com", "BSECRET"});
  ASSERT_TRUE(uid);
  upload.setUid(std::to_string(*uid));
  upload.setUsecret("BSECRET");
  upload.makeURL();
  httplib::Client http(s.baseUrl());
  http.set_url_encode(false);
  auto res = http.Post(upload.url().substr(s.baseUrl().size()).c_str(), "todolist=" + std::string(3000, 'a'),
                       "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(stringForKey(*parseJson(res->body), "status_msg"), "上传的内容太多，请分几次上传");
}

TEST(ServerStart, OnItsDefaultsItAnswersAnAppThatHasNoSettingsFile) {
  TestEnvironment env;
  ::unsetenv("TAVEMO_SETTINGS");
  // The variable is removed before loading, so a settings path exported in the shell that runs the
  // tests cannot take the place of the defaults under test.
  Settings app = Settings::load(env.folders());
  // The app calls where the server listens when started without --host and --port …
  EXPECT_EQ(app.requestEndpoint,
            "http://" + BuildDefaults::serverHost() + ":" + std::to_string(BuildDefaults::serverPort()));
  // … and the server's own defaults sign as the app does. (Here on a free port, so parallel
  // runs never meet; only the port differs from the default address.)
  server::LocalServer s(optionsFor(env.root() / "server"));
  std::string error;
  ASSERT_TRUE(s.start(error)) << error;
  // Only the address is replaced, and only after the default one has been compared above. Key and
  // secret stay as Settings::load() gave them; setting them here too would hide a mismatch between
  // the app's defaults and the server's.
  app.requestEndpoint = s.baseUrl();
  HiRequest request(app);
  request.setMethod("tavemo.kx.vercom");
  request.setParameterForKey("appVersion", "0.1");
  request.makeURL();
  httplib::Client http(s.baseUrl());
  // makeURL() has already escaped the URL. Escaping it again in the HTTP client would turn each
  // "%" into "%25" and change the values the server reads.
  http.set_url_encode(false);
  auto res = http.Get(request.url().substr(s.baseUrl().size()).c_str());
  ASSERT_TRUE(res);
  Json packet = *parseJson(res->body);
  EXPECT_EQ(stringForKey(packet, "status"), "success") << res->body;
}

TEST(ServerBinary, PrintsItsPortAndAnswersUrlsFromTheCli) {
  TestEnvironment env;
  fs::path data = env.root() / "server";
  Child server = spawn({TAVEMO_SERVER_BINARY, "--port", "0", "--data", data.string(), "--quiet"});
  const std::string base = listeningBase(server);
  ASSERT_FALSE(base.empty());

  Child cli = spawn({TAVEMO_CLI_BINARY, "url", "--method", "tavemo.kx.vercom", "appVersion=0.1"},
                    {"TAVEMO_SETTINGS=" + (data / "client-settings.json").string(),
                     "TAVEMO_HOME=" + (env.root() / "app").string()});
  std::string url = readLine(cli.out);
  EXPECT_EQ(waitFor(cli), 0);
  ASSERT_TRUE(url.starts_with(base + "/request/?sign=")) << url;

  httplib::Client http(base);
  http.set_url_encode(false);
  auto res = http.Get(url.substr(base.size()).c_str());
  ASSERT_TRUE(res);
  Json packet = *parseJson(res->body);
  EXPECT_EQ(stringForKey(packet, "status"), "success") << res->body;
  EXPECT_EQ(stringForKey(packet, "msg_type"), "2");

  ::kill(server.pid, SIGTERM);
  EXPECT_EQ(waitFor(server), 0);
}

TEST(ServerBinary, StopsPromptlyOnASignalWithIdleKeepAliveClientsAndKeepsWhatItWrote) {
  for (int signal : {SIGTERM, SIGINT}) {
    TestEnvironment env;
    fs::path data = env.root() / "server";
    Child server = spawn({TAVEMO_SERVER_BINARY, "--port", "0", "--data", data.string(), "--quiet"});
    struct KillOnFailure {
      pid_t& pid;
      ~KillOnFailure() {
        if (pid > 0) ::kill(pid, SIGKILL);
      }
    } guard{server.pid};
    const std::string base = listeningBase(server);
    ASSERT_FALSE(base.empty());
    env.clock().set(std::chrono::system_clock::now());  // the child signs against the real clock
    Settings app;
    app.requestEndpoint = base;
    app.appKey = BuildDefaults::appKey();
    app.appSecret = BuildDefaults::appSecret();
    app.deviceId = "STOP-TEST";
    app.client = "Linux,6.1";
    // Many keep-alive clients, each with one request answered and then idle.
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int i = 0; i < 100; ++i) {
      clients.push_back(std::make_unique<httplib::Client>(base));
      clients.back()->set_keep_alive(true);
      clients.back()->set_url_encode(false);
      HiRequest r(app);
      r.setMethod("tavemo.kx.register");
      r.setParameterForKey("email", "stop" + std::to_string(i) + "@example.com");
      r.setParameterForKey("password", "secret-123");
      if (i % 25 == 0) {  // a few writes that must survive the stop
        r.makeURL();
        auto res = clients.back()->Get(r.url().substr(base.size()).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(stringForKey(*parseJson(res->body), "status"), "success") << res->body;
      } else {
        ASSERT_TRUE(clients.back()->Get("/mobile/60/1_60.jpg"));
      }
    }
    auto sent = std::chrono::steady_clock::now();
    ::kill(server.pid, signal);
    EXPECT_EQ(waitFor(server), 0);
    server.pid = -1;
    // Generous: a stop that waited out the keep-alive timeout would take 5 s for each worker round.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(4));
    server::LocalServer again(optionsFor(data));
    std::string error;
    ASSERT_TRUE(again.start(error)) << error;
    auto rows = again.database().query("SELECT email FROM accounts ORDER BY email");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 4u);
    again.stop();
    EXPECT_NE(readFile(data / "server.log").find("stopped"), std::string::npos);
  }
}

TEST(CliUrl, PrintsTheUrlHiRequestBuilds) {
  TestEnvironment env;
  const Settings s = offlineClientSettings("Linux x86_64,6.1");
  const std::vector<std::string> common = {"--base", s.requestEndpoint, "--secret", s.appSecret, "--app", s.appKey,
                                           "--uuid", s.deviceId,        "--client", s.client};
  auto cliUrl = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {TAVEMO_CLI_BINARY, "url"});
    args.insert(args.end(), common.begin(), common.end());
    args.insert(args.end(), {"b=2", "a=中文&x=y"});
    Child cli = spawn(args);
    std::string url = readLine(cli.out);
    EXPECT_EQ(waitFor(cli), 0);
    return url;
  };
  auto expected = [&](bool cacheable) {
    HiRequest r(s);
    r.setMethod("tavemo.recipe.get");
    r.setUid("42");
    r.setUsecret("S3CRET");
    r.setParameterForKey("b", "2");
    r.setParameterForKey("a", "中文&x=y");
    cacheable ? r.makeCacheableURL() : r.makeURL();
    return r.url();
  };
  env.clock().set(*HiRequest::parseRequestTime("2026-05-06 07:08:09"));
  EXPECT_EQ(cliUrl({"--method", "tavemo.recipe.get", "--uid", "42", "--usecret", "S3CRET", "--time",
                    "2026-05-06 07:08:09"}),
            expected(false));
  env.clock().set(*parseDay("20260507"));
  EXPECT_EQ(cliUrl({"--method", "tavemo.recipe.get", "--uid", "42", "--usecret", "S3CRET", "--cacheable", "--date",
                    "20260507"}),
            expected(true));

  Child bad = spawn({TAVEMO_CLI_BINARY, "url", "--method", "m", "--time", "yesterday"});
  EXPECT_EQ(readLine(bad.out), "");
  EXPECT_EQ(waitFor(bad), 2);
}

}  // namespace
}  // namespace tavemo::test
