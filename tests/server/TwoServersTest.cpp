// Two tavemo-server processes (the built binary) on one PostgreSQL database: whatever one
// process learns, the other answers from; nothing is kept in one process only.

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "common/Json.h"
#include "common/TextConventions.h"
#include "net/HiRequest.h"
#include "platform/http/HttpClient.h"
#include "protocol/BuildDefaults.h"
#include "server/storage/ServerDatabase.h"
#include "tests/server/ChildProcess.h"
#include "tests/server/TestDatabase.h"
#include "tests/support/ClientServer.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using platform::http::FormFields;

// A started process and the address it answers on. The child is kept beside the address because
// TearDown needs its pid to stop the process, while requests need just the base.
struct ServerProcess {
  Child child;
  std::string base;
};

class TwoServersTest : public ::testing::Test {
 protected:
  // Both processes get the same conninfo but a data directory of their own, so the database is the
  // storage they have in common. Port 0 leaves the choice of port to the system, and listeningBase
  // then finds the address from the child. Without PostgreSQL the test is skipped before anything
  // is started.
  void SetUp() override {
    if (!PostgresSchema::available()) GTEST_SKIP() << kPostgresSkipped;
    schema = std::make_unique<PostgresSchema>();
    ASSERT_TRUE(schema->ok()) << schema->error();
    for (const char* name : {"one", "two"}) {
      ServerProcess p;
      p.child = spawn({TAVEMO_SERVER_BINARY, "--port", "0", "--data", (env.root() / name).string(), "--database",
                       schema->conninfo(), "--quiet"});
      p.base = listeningBase(p.child);
      // Kept before the address is checked: the assertion leaves SetUp, and googletest still runs
      // TearDown, which stops just the children listed here.
      servers.push_back(p);
      ASSERT_FALSE(p.base.empty());
    }
    std::string error;
    // The test's own connection to the same schema, so that rows can be counted without asking
    // either server.
    database = server::ServerDatabase::openPostgres(schema->conninfo(), "", error);
    ASSERT_TRUE(database) << error;
  }

  // An exit status of 0 after SIGTERM is expected of both servers, so an unclean stop fails the
  // test. Servers and connection are gone before the schema is destroyed with the fixture.
  void TearDown() override {
    for (ServerProcess& p : servers) {
      ::kill(p.child.pid, SIGTERM);
      EXPECT_EQ(waitFor(p.child), 0);
    }
    database.reset();
  }

  // The device id is PHONE whichever server is addressed, so limits counted by device see one
  // device. The request comes back without its URL made; get and post do that, so parameters must
  // be set before them.
  HiRequest request(int server, const std::string& method, const std::string& uid = "0",
                    const std::string& usecret = "0") {
    Settings s;
    s.requestEndpoint = s.imageHost = s.mobileHost = servers[server].base;
    s.appKey = BuildDefaults::appKey();
    s.appSecret = BuildDefaults::appSecret();
    s.deviceId = "PHONE";
    s.client = "Linux x86_64,6.1";
    HiRequest r(s);
    r.setMethod(method);
    r.setUid(uid);
    r.setUsecret(usecret);
    return r;
  }

  // Takes the request by value: makeURL changes this copy, and the caller's stays as it was built.
  Json get(HiRequest r) {
    r.makeURL();
    platform::http::Request req;
    req.url = r.url();
    return packetOf(http.getSync(req));
  }

  // A URL as it was signed, to whichever process.
  Json getUrl(const std::string& url) {
    platform::http::Request req;
    req.url = url;
    return packetOf(http.getSync(req));
  }

  Json post(HiRequest r, const FormFields& fields) {
    r.makeURL();
    platform::http::Request req;
    req.url = r.url();
    return packetOf(http.postFormSync(req, fields));
  }

  // The account is fixed, so a test has to register the same email before it calls this.
  Json login(int server, const std::string& password) {
    HiRequest r = request(server, "tavemo.kx.login");
    r.setParameterForKey("email", "both@example.com");
    r.setParameterForKey("password", password);
    // Each attempt is a request of its own, also when two are signed in the same second.
    r.setParameterForKey("attempt", std::to_string(++attempts));
    return get(r);
  }

  // The table name is joined into the SQL, not bound, so pass fixed names. A failed query gives
  // "?", which matches no expected count.
  std::string count(const std::string& table) {
    auto rows = database->query("SELECT COUNT(*) AS n FROM " + table);
    return rows ? rows->front().at("n") : "?";
  }

  TestEnvironment env{{.systemClock = true}};  // the processes sign and check on the real clock
  std::unique_ptr<PostgresSchema> schema;
  // Index 0 is the process whose data directory is "one", index 1 the one with "two"; tests choose
  // a server by this index.
  std::vector<ServerProcess> servers;
  std::unique_ptr<server::ServerDatabase> database;
  platform::http::HttpClient http;
  int attempts = 0;
};

// The arguments go into the JSON unescaped, so they must hold no quotes or backslashes.
std::string member(const std::string& uid, const std::string& name) {
  return R"({"uid":")" + uid + R"(","name":")" + name +
         R"(","birthday":"19550101","gender":"2","status":"1","tizhi":"B","city":"杭州","province":"浙江"})";
}
// The rid says whose exam it is. Tests pass the device's own id of the member, such as 1000, and
// the server answers with the id it gave her.
std::string exam(const std::string& uid, const std::string& rid) {
  return R"({"uid":")" + uid + R"(","rid":")" + rid +
         R"(","age":"70","gender":"2","tizhi":"B","detail_score":"A:40,B:60","detail":"1:2,2:3"})";
}

TEST_F(TwoServersTest, ARegistrationOnOneIsLoggedInUploadedAndDownloadedOnTheOther) {
  HiRequest reg = request(0, "tavemo.kx.register");
  reg.setParameterForKey("email", "both@example.com");
  reg.setParameterForKey("password", "secret-123");
  Json registered = get(reg);
  ASSERT_EQ(stringForKey(registered, "status"), "success") << jsonText(registered);
  const std::string uid = stringForKey(registered["data"]["user"], "uid");

  Json loggedIn = login(1, "secret-123");
  ASSERT_EQ(stringForKey(loggedIn, "status"), "success") << jsonText(loggedIn);
  EXPECT_EQ(stringForKey(loggedIn["data"]["user"], "uid"), uid);
  const std::string usecret = stringForKey(loggedIn["data"]["user"], "usecret");

  // The keys 1000 and 1001 are the phone's own ids. The exam's rid 1000 points at the member entry
  // beside it, so the server has to translate it to the id it creates.
  FormFields fields = {{"relations", "{\"1000\":" + member(uid, "妈妈") + "}"},
                       {"tizhi", "{\"1001\":" + exam(uid, "1000") + "}"}};
  Json first = post(request(1, "tavemo.userinfo.upload", uid, usecret), fields);
  ASSERT_EQ(stringForKey(first, "status"), "success") << jsonText(first);
  const std::string rid = stringForKey(first["data"]["relations"]["1000"], "rid");
  EXPECT_GT(intValue(rid), 100000);

  // The acknowledgement was lost; the phone sends the same upload again, reaching the other process.
  Json again = post(request(0, "tavemo.userinfo.upload", uid, usecret), fields);
  ASSERT_EQ(stringForKey(again, "status"), "success") << jsonText(again);
  EXPECT_EQ(jsonText(again["data"]), jsonText(first["data"]));
  EXPECT_EQ(count("members"), "1");
  EXPECT_EQ(count("exams"), "1");

  HiRequest mine = request(0, "tavemo.kx.mydata", uid, usecret);
  mine.setParameterForKey("uid", uid);
  Json data = get(mine)["data"];
  ASSERT_EQ(data["relation"].size(), 1u) << jsonText(data);
  EXPECT_EQ(stringForKey(data["relation"][0], "rid"), rid);
  ASSERT_EQ(data["tizhi"].size(), 1u);
  // The stored exam names the server's member id in place of the 1000 it was sent with.
  EXPECT_EQ(stringForKey(data["tizhi"][0], "rid"), rid);

  // New uploads sent to both processes at the same moment: each is applied once, and both
  // answers name the same rows.
  for (int round = 0; round < 6; ++round) {
    // A fresh key and name each round (2000 to 2005) keep a round from matching an earlier member;
    // with the first upload that gives 1 + 6 = 7 members and exams.
    const std::string key = std::to_string(2000 + round);
    FormFields same = {{"relations", "{\"" + key + "\":" + member(uid, "家人" + key) + "}"},
                       {"tizhi", "{\"" + key + "\":" + exam(uid, key) + "}"}};
    // The two threads write different elements, and answers[1] is read only after join. The
    // assertions wait until then too, since leaving the test with a joinable thread would
    // terminate the program.
    Json answers[2];
    std::thread other([&] { answers[1] = post(request(1, "tavemo.userinfo.upload", uid, usecret), same); });
    answers[0] = post(request(0, "tavemo.userinfo.upload", uid, usecret), same);
    other.join();
    for (const Json& a : answers) ASSERT_EQ(stringForKey(a, "status"), "success") << jsonText(a);
    EXPECT_EQ(jsonText(answers[0]["data"]), jsonText(answers[1]["data"])) << round;
  }
  EXPECT_EQ(count("members"), "7");
  EXPECT_EQ(count("exams"), "7");
}

TEST_F(TwoServersTest, TheLoginThrottleCountsFailuresMadeOnEither) {
  HiRequest reg = request(1, "tavemo.kx.register");
  reg.setParameterForKey("email", "both@example.com");
  reg.setParameterForKey("password", "secret-123");
  ASSERT_EQ(stringForKey(get(reg), "status"), "success");
  // Failures 1 to 4 go to servers 1, 0, 1, 0 and the fifth to 1. By then server 1 has seen three
  // itself and server 0 two, so a lockout at five shows that the count is shared.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(stringForKey(login(i % 2, "wrong-" + std::to_string(i)), "status_msg"), "密码错误，请重新输入") << i;
  EXPECT_EQ(stringForKey(login(1, "wrong-5"), "status_msg"), "密码错误次数太多，请15分钟后再试");
  // Locked on both, even with the right password.
  for (int server : {0, 1})
    EXPECT_EQ(stringForKey(login(server, "secret-123"), "status_msg"), "密码错误次数太多，请15分钟后再试") << server;
}

TEST_F(TwoServersTest, FloodCountsAndUsedRequestsAreSharedByBoth) {
  // The device's five registrations a day, made on either.
  for (int i = 0; i < 6; ++i) {
    // Attempts 0 to 5 alternate, each with a new email. The sixth reaches server 1, which has
    // itself taken two, so a count of its own would still let it through.
    HiRequest reg = request(i % 2, "tavemo.kx.register");
    reg.setParameterForKey("email", "user" + std::to_string(i) + "@example.com");
    reg.setParameterForKey("password", "secret-123");
    Json p = get(reg);
    if (i < 5) {
      EXPECT_EQ(stringForKey(p, "status"), "success") << i << " " << jsonText(p);
    }
    else EXPECT_EQ(stringForKey(p, "status_msg"), "注册太频繁，请24小时后再试") << jsonText(p);
  }
  EXPECT_EQ(count("accounts"), "5");

  // A login used on one is used on the other.
  HiRequest signIn = request(0, "tavemo.kx.login");
  signIn.setParameterForKey("email", "user0@example.com");
  signIn.setParameterForKey("password", "secret-123");
  signIn.makeURL();
  // Cutting off the base leaves the signed path and query. Sent unchanged to both addresses, it is
  // one request seen twice, not two logins.
  const std::string query = signIn.url().substr(servers[0].base.size());
  ASSERT_EQ(stringForKey(getUrl(servers[0].base + query), "status"), "success");
  EXPECT_EQ(stringForKey(getUrl(servers[1].base + query), "status_msg"), "这个请求已经用过了，请重试");
}

}  // namespace
}  // namespace tavemo::test
