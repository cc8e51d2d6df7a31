// One-time requests sent again within their signature's lifetime: the sign-in methods are
// refused, changes answer with their first answer and are applied once, reads answer again.

#include "net/DeviceRegistration.h"
#include "platform/http/FormEncoding.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

constexpr const char* kUsedAlready = "这个请求已经用过了，请重试";
constexpr const char* kFormType = "application/x-www-form-urlencoded";

class ReplayTest : public EngineServerFixture {
 protected:
  void SetUp() override {
    EngineServerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    restartWithCheapHashing();
  }

  // The answer's body exactly as sent.
  std::string body(const std::string& url, const platform::http::FormFields& form = {}) {
    auto res = form.empty() ? get(url) : client->Post(target(url), platform::http::encodeForm(form), kFormType);
    EXPECT_TRUE(res && res->status == 200);
    return res ? res->body : std::string();
  }

  std::string one(const std::string& sql, const server::ServerDatabase::Values& values = {}) {
    auto rows = server->database().query(sql, values);
    return rows && !rows->empty() ? rows->front().begin()->second : "<none>";
  }

  static std::string statusOf(const std::string& body) { return stringForKey(parseJson(body).value_or(Json()), "status"); }
  static std::string messageOf(const std::string& body) {
    return stringForKey(parseJson(body).value_or(Json()), "status_msg");
  }
};

TEST_P(ReplayTest, ARepeatedLoginRegistrationOrResetIsRefusedAndDoesNothing) {
  ASSERT_EQ(statusOf(body(signedUrl("tavemo.kx.register", {{"email", "me@example.com"}, {"password", "secret-123"}}))),
            "success");
  struct Case {
    const char* method;
    std::vector<std::pair<std::string, std::string>> parameters;
  } cases[] = {
      {"tavemo.kx.register", {{"email", "new@example.com"}, {"password", "secret-123"}}},
      {"tavemo.kx.login", {{"email", "me@example.com"}, {"password", "secret-123"}}},
      {"tavemo.user.iforget", {{"email", "me@example.com"}}},
  };
  for (const auto& c : cases) {
    const std::string url = signedUrl(c.method, c.parameters);
    ASSERT_EQ(statusOf(body(url)), "success") << c.method;
    const std::string again = body(url);
    EXPECT_EQ(statusOf(again), "failure") << c.method;
    EXPECT_EQ(messageOf(again), kUsedAlready) << c.method;
    EXPECT_EQ(parseJson(again).value_or(Json())["data"], Json::object()) << "no account data: " << c.method;
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM accounts"), "2");
  EXPECT_EQ(one("SELECT COUNT(*) FROM password_resets"), "1");
  // The same parameters under another method, signed in the same second, are a request of their own.
  EXPECT_EQ(statusOf(body(signedUrl("tavemo.kx.login", {{"email", "new@example.com"}, {"password", "secret-123"}}))),
            "success");
}

// Each change is sent, then the stored data changes by other means, then the first request
// comes again: it must answer as the first time and leave the data as it now is.
TEST_P(ReplayTest, ARepeatedChangeGetsTheFirstAnswerAndIsAppliedOnce) {
  const std::string uid = addAccount("me@example.com", "SECRET-1");
  const std::string other = addAccount("other@example.com", "SECRET-2");

  // The upload: its answer acknowledges the member by the server's new id.
  const platform::http::FormFields rows = {
      {"user", R"({"name":"小明","birth":"19860304"})"},
      {"relations", R"({"1000":{"name":"妈妈","birthday":"19550101"}})"}};
  const std::string upload = signedUrl("tavemo.userinfo.upload", {}, uid, "SECRET-1");
  const std::string first = body(upload, rows);
  ASSERT_EQ(statusOf(first), "success") << first;
  ASSERT_TRUE(server->database().execute("UPDATE accounts SET name = '小红' WHERE uid = ?", {uid}));
  EXPECT_EQ(body(upload, rows), first);
  EXPECT_EQ(one("SELECT name FROM accounts WHERE uid = ?", {uid}), "小红");
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "1");
  // Other rows under the same signature are a request of their own (the signature covers no body).
  const std::string more = body(upload, {{"relations", R"({"1001":{"name":"爸爸","birthday":"19530101"}})"}});
  EXPECT_EQ(statusOf(more), "success") << more;
  EXPECT_NE(more, first);
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "2");

  // The vote: a later vote of another account stays counted, the repeat answers the first count.
  auto vote = [&](const std::string& voter, const std::string& secret) {
    return signedUrl("tavemo.scene.favorite",
                     {{"uid", voter}, {"sceneId", "spring"}, {"pageId", "spring-cover"}, {"vote", "doVote"}}, voter,
                     secret);
  };
  const std::string myVote = vote(uid, "SECRET-1");
  const std::string voted = body(myVote);
  ASSERT_EQ(statusOf(voted), "success") << voted;
  EXPECT_EQ(statusOf(body(vote(other, "SECRET-2"))), "success");
  ASSERT_TRUE(server->database().execute("DELETE FROM page_votes WHERE uid = ?", {uid}));
  EXPECT_EQ(body(myVote), voted);
  EXPECT_EQ(one("SELECT COUNT(*) FROM page_votes"), "1") << "the removed vote is not cast again";

  // The device registration: a later registration's token stays.
  DeviceRegistration device;
  device.deviceUid = "DEVICE-A";
  device.deviceToken = "<0a1b>";
  const std::string firstToken = makeDeviceRegisterRequest(device, clientSettings()).url();
  const std::string registered = body(firstToken);
  ASSERT_EQ(statusOf(registered), "success") << registered;
  env.clock().advanceBy(1);
  device.deviceToken = "<ffff>";
  EXPECT_EQ(statusOf(body(makeDeviceRegisterRequest(device, clientSettings()).url())), "success");
  EXPECT_EQ(body(firstToken), registered);
  EXPECT_EQ(one("SELECT devicetoken FROM devices"), "ffff");
}

TEST_P(ReplayTest, ARefusedChangeIsNotRecordedAndMayComeAgain) {
  const std::string uid = addAccount("me@example.com", "SECRET-1");
  const std::string upload = signedUrl("tavemo.userinfo.upload", {}, uid, "SECRET-1");
  const std::string refused = body(upload, {{"relations", "not json"}});
  EXPECT_EQ(statusOf(refused), "failure") << refused;
  EXPECT_EQ(one("SELECT COUNT(*) FROM used_requests"), "0");
  const platform::http::FormFields good = {{"relations", R"({"1000":{"name":"妈妈","birthday":"19550101"}})"}};
  EXPECT_EQ(statusOf(body(upload, good)), "success");
  EXPECT_EQ(one("SELECT COUNT(*) FROM members"), "1");
}

TEST_P(ReplayTest, ReadsAndDayStableUrlsAnswerAgain) {
  const std::string uid = addAccount("me@example.com", "SECRET-1");
  const std::string versionCheck = signedUrl("tavemo.kx.vercom", {{"appVersion", "0.9"}});
  const std::string download = signedUrl("tavemo.kx.mydata", {{"uid", uid}}, uid, "SECRET-1");
  HiRequest recipes = request("tavemo.recipe.get");
  recipes.setParameterForKey("cid", "3");
  recipes.setParameterForKey("userinfo", "1,A");
  recipes.makeCacheableURL();
  for (const std::string& url : {versionCheck, download, recipes.url()}) {
    const std::string first = body(url);
    EXPECT_EQ(statusOf(first), "success") << url;
    EXPECT_EQ(body(url), first) << url;
  }
  // A change of the data between two downloads shows in the second.
  ASSERT_TRUE(server->database().execute("UPDATE accounts SET name = '小红' WHERE uid = ?", {uid}));
  EXPECT_EQ(stringForKey(parseJson(body(download)).value_or(Json())["data"]["user"], "name"), "小红");
  EXPECT_EQ(one("SELECT COUNT(*) FROM used_requests"), "0");
}

TEST_P(ReplayTest, UsedRequestsFloodCountsAndFailedLoginsArePrunedOnceTheyNoLongerMatter) {
  ASSERT_EQ(statusOf(body(signedUrl("tavemo.kx.register", {{"email", "me@example.com"}, {"password", "secret-123"}}))),
            "success");
  ASSERT_EQ(messageOf(body(signedUrl("tavemo.kx.login", {{"email", "me@example.com"}, {"password", "wrong-one"}}))),
            "密码错误，请重新输入");
  for (const char* table : {"used_requests", "flood_events", "login_attempts"})
    EXPECT_NE(one(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  // The longest default window is a day.
  env.clock().advanceBy(86400 + 61);
  EXPECT_EQ(statusOf(body(signedUrl("tavemo.kx.vercom", {{"appVersion", "1.0"}}))), "success");
  for (const char* table : {"used_requests", "flood_events", "login_attempts"})
    EXPECT_EQ(one(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReplayTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
