/*
 * Sends requests built by the client's own HiRequest to a running server and checks the JSON
 * packets that come back, once for each storage engine. The usual path is request(), parameters,
 * makeURL(), which packs and signs them, then answer(), which fetches and parses. Anything set
 * after makeURL() is not in the URL. Many refusals share the status "failure" and differ only in
 * their message, so the tests compare the exact texts. Requests take their time from the manual
 * clock the server also uses, and moving it makes a URL stale or early.
 */
#include <thread>
#include <vector>

#include "net/DeviceRegistration.h"
#include "platform/foundation/Clock.h"
#include "protocol/Base64.h"
#include "protocol/UrlEscaping.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

using EndpointTest = EngineServerFixture;

std::string statusOf(const Json& p) { return stringForKey(p, "status"); }
std::string messageOf(const Json& p) { return stringForKey(p, "status_msg"); }

// Changes the first occurrence only. When `from` is absent the test fails but goes on with the
// text as it was.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  auto pos = text.find(from);
  EXPECT_NE(pos, std::string::npos) << from << " in " << text;
  if (pos != std::string::npos) text.replace(pos, from.size(), to);
  return text;
}

TEST_P(EndpointTest, AcceptsARequestBuiltByTheClient) {
  HiRequest r = request("tavemo.kx.vercom");
  r.setParameterForKey("appVersion", "0.9");
  r.makeURL();
  // The space in the timestamp is escaped twice, first to %20 and then to %2520. The server has to
  // undo both layers to arrive at the text that was signed.
  ASSERT_NE(r.url().find("%2520"), std::string::npos);
  Json p = answer(r.url());
  EXPECT_EQ(statusOf(p), "success") << jsonText(p);
  EXPECT_EQ(stringForKey(p, "msg_type"), "2");
  EXPECT_EQ(stringForKey(p, "msg"), "发现新版本，是否现在更新？");
  EXPECT_EQ(stringForKey(p, "msg_link"), server->baseUrl() + "/kx/update");
  EXPECT_EQ(stringForKey(p["data"], "version"), "1.0");
}

TEST_P(EndpointTest, OffersAnUpdateOnlyToOlderVersions) {
  // Settings are read at start, so the server is stopped, the file written, and the server started
  // again.
  server->stop();
  Json settings = Json::object();  // the defaults write no file of their own
  settings["currentVersion"] = "1.2";
  settings["updateLink"] = "http://example.invalid/get";
  writeFile(env.root() / "server" / "settings.json", settings.dump());
  startServer();
  // Versions compare part by part as numbers, with absent parts as zero: "1.10" is newer than
  // "1.2" because 10 > 2, "1.2.0" equals it, and "1" is older. As plain text "1.10" would sort
  // before "1.2" and be offered the update.
  struct Case {
    const char* version;
    bool offered;
  } cases[] = {{"0.9", true}, {"1.1.9", true}, {"1", true},     {"1.2", false},
               {"1.2.0", false}, {"1.10", false}, {"2.0", false}};
  for (const auto& c : cases) {
    HiRequest r = request("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", c.version);
    r.makeURL();
    Json p = answer(r.url());
    EXPECT_EQ(statusOf(p), "success") << c.version;
    EXPECT_EQ(stringForKey(p, "msg_type") == "2", c.offered) << c.version << " " << jsonText(p);
    if (c.offered) {
      EXPECT_EQ(stringForKey(p, "msg_link"), "http://example.invalid/get");
    }
  }
  // The empty entry stands for a request without the parameter; the others have a part that is no
  // number.
  for (const char* bad : {"", "1.x", "1..2"}) {
    HiRequest r = request("tavemo.kx.vercom");
    if (*bad) r.setParameterForKey("appVersion", bad);
    r.makeURL();
    EXPECT_EQ(statusOf(answer(r.url())), "failure") << bad;
  }
}

// Starts from one good URL and changes a single thing in each case, so the message shows which
// check refused it. The order of checks matters to a client: a foreign application key is reported
// as such, not as a bad signature.
TEST_P(EndpointTest, RefusesAnythingThatDoesNotMatchItsSignature) {
  HiRequest r = request("tavemo.kx.vercom");
  r.setParameterForKey("appVersion", "0.9");
  r.makeURL();
  const std::string good = r.url();

  // Same method, parameter and time as the good request, so only the signature differs.
  Settings wrong = clientSettings();
  wrong.appSecret = "WRONGSECRETWRONGSECRETWRONG12345";
  HiRequest other(wrong);
  other.setMethod("tavemo.kx.vercom");
  other.setParameterForKey("appVersion", "0.9");
  other.makeURL();

  // Properly packed parameters, so the refusal comes from the signature and not from failed
  // decoding.
  const std::string packedOther = base64Encode("appVersion=0.8", true);
  struct Case {
    const char* what;
    std::string url;
    const char* message;
  } cases[] = {
      {"changed parameter", replaced(good, r.parameters(), packedOther), "签名验证失败"},
      {"wrong secret", other.url(), "签名验证失败"},
      {"changed signature", replaced(good, r.sign(), std::string(32, 'A')), "签名验证失败"},
      {"lower-case signature", replaced(good, r.sign(), [&] {
         // Signatures are compared with regard to case: the same hex digits in lower case are
         // refused.
         std::string s = r.sign();
         // tolower() is undefined for negative values, hence the cast to unsigned char first.
         for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return s;
       }()), "签名验证失败"},
      {"changed timestamp", replaced(good, "08:00:00", "08:00:01"), "签名验证失败"},
      {"other application key", replaced(good, "appkey=brightoak", "appkey=someone"), "应用标识无效"},
      {"no signature", replaced(good, "sign=" + r.sign() + "&", ""), "请求格式错误"},
      {"repeated field", good + "&method=tavemo.kx.login", "请求格式错误"},
      {"broken escape", good + "&client=%G1", "请求格式错误"},
      {"no query", server->baseUrl() + "/request/", "请求格式错误"},
      {"user id without secret", good + "&uid=5", "用户信息不完整"},
  };
  for (const auto& c : cases) {
    Json p = answer(c.url);
    EXPECT_EQ(statusOf(p), "failure") << c.what;
    EXPECT_EQ(messageOf(p), c.message) << c.what;
  }
  // The untouched URL still succeeds after all the refusals, which shows that the changes caused
  // them.
  EXPECT_EQ(statusOf(answer(good)), "success");
}

// The window is 300 seconds to either side, its edge included: the URL passes at an age of 300 and
// fails at 301.
TEST_P(EndpointTest, OneTimeRequestsMustBeWithinTheWindow) {
  auto build = [&] {
    HiRequest r = request("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", "1.0");
    r.makeURL();
    return r.url();
  };
  std::string url = build();
  env.clock().advanceBy(300);
  EXPECT_EQ(statusOf(answer(url)), "success");
  env.clock().advanceBy(1);
  Json stale = answer(url);
  EXPECT_EQ(statusOf(stale), "failure");
  EXPECT_EQ(messageOf(stale), "请求已过期，请检查手机时间");

  // A clock running ahead of the server's is refused the same way.
  std::string ahead = build();
  // `ahead` was built at 301 seconds past the start; turning the clock back by 301 puts its
  // timestamp that far in the server's future.
  env.clock().advanceBy(-301);
  EXPECT_EQ(messageOf(answer(ahead)), "请求已过期，请检查手机时间");
}

// A cacheable URL is not held to the 300-second window, so methods that change something or answer
// for one user must not accept it. They are refused for the form itself, with one message for all
// four.
TEST_P(EndpointTest, CacheableFormOnlyForReadOnlyContent) {
  for (const char* method : {"tavemo.kx.mydata", "tavemo.kx.vercom", "tavemo.device.register", "tavemo.scene.favorite"}) {
    HiRequest r = request(method);
    r.setParameterForKey("uid", "1");
    r.makeCacheableURL();
    Json p = answer(r.url());
    EXPECT_EQ(statusOf(p), "failure") << method;
    EXPECT_EQ(messageOf(p), "该接口不接受缓存请求") << method;
  }
  // A content method's day-stable URL passes the checks whatever the clock says.
  HiRequest recipes = request("tavemo.recipe.get");
  recipes.setParameterForKey("cid", "3");
  recipes.setParameterForKey("userinfo", "1,A");
  recipes.makeCacheableURL();
  // Three days are 259200 seconds, far outside the window for one-time requests.
  env.clock().advanceBy(3 * 86400);
  EXPECT_EQ(statusOf(answer(recipes.url())), "success");
}

// Both requests carry a valid signature, so it is the method that gets judged; an empty name and
// an unknown one have separate messages.
TEST_P(EndpointTest, UnknownMethodsFailClearly) {
  HiRequest unknown = request("tavemo.kx.nothing");
  unknown.makeURL();
  EXPECT_EQ(messageOf(answer(unknown.url())), "未知的接口方法");
  HiRequest none = request("");
  none.makeURL();
  EXPECT_EQ(messageOf(answer(none.url())), "缺少接口方法");
}

TEST_P(EndpointTest, UserSignedRequestsNeedTheAccountsSecret) {
  std::string uid = addAccount("b@example.com", "USERSECRET2");
  // Signs with the given id and secret whether or not they belong together. A wrong secret, an
  // unknown id and an id that is no number all get the same message, so the answer does not tell
  // which of them was at fault.
  auto signedBy = [&](const std::string& id, const std::string& secret) {
    HiRequest r = request("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", "1.0");
    r.setUid(id);
    r.setUsecret(secret);
    r.makeURL();
    return answer(r.url());
  };
  EXPECT_EQ(statusOf(signedBy(uid, "USERSECRET2")), "success");
  EXPECT_EQ(messageOf(signedBy(uid, "USERSECRET3")), "用户验证失败，请重新登录");
  EXPECT_EQ(messageOf(signedBy("999999", "USERSECRET2")), "用户验证失败，请重新登录");
  EXPECT_EQ(messageOf(signedBy("not-a-number", "USERSECRET2")), "用户验证失败，请重新登录");

  // The upload is only taken from a signed-in user.
  HiRequest upload = request("tavemo.userinfo.upload");
  upload.makeURL();
  EXPECT_EQ(messageOf(answer(upload.url())), "请先登录");
}

// The URL is put together by hand because makeURL() would pack the parameters properly. The
// signature is made over the unreadable text, so the request passes that check and fails only at
// decoding.
TEST_P(EndpointTest, ParametersThatAreNotBase64AreRefused) {
  HiRequest r = request("tavemo.kx.vercom");
  r.setParameters("not base64!");
  r.setRequestTime(HiRequest::requestTimeText(platform::Clock::currentTime()));
  // Has to come after the parameters and the time are set, since it signs what is there at the
  // call.
  r.makeSign();
  std::string url = r.requestUrl() + "?sign=" + r.sign() + "&parameters=not%20base64!&method=tavemo.kx.vercom" +
                    "&timestamp=" + percentEscape(percentEscape(r.requestTime())) + "&v=2.0&appkey=brightoak";
  Json p = answer(url);
  EXPECT_EQ(messageOf(p), "请求参数无法解析") << jsonText(p);
}

TEST_P(EndpointTest, DeviceRegistrationIsStoredAndUpdated) {
  DeviceRegistration device;
  device.appName = "tavemo";
  device.appVersion = "1.0";
  device.deviceUid = "DEVICE-A";
  device.deviceToken = "<0a1b 2c3d>";
  device.deviceName = "小明 的电脑";
  device.deviceModel = "Linux x86_64";
  device.deviceVersion = "6.1";
  // 5 is 4 + 1. The bit for 2 is unset, which is why the row below has badge and alert enabled but
  // sound disabled.
  device.enabledPushTypes = 5;
  EXPECT_EQ(statusOf(answer(makeDeviceRegisterRequest(device, clientSettings()).url())), "success");

  auto rows = server->database().query("SELECT * FROM devices");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  const auto& row = rows->front();
  EXPECT_EQ(row.at("deviceuid"), "DEVICE-A");
  // The token is stored without its angle brackets and spaces.
  EXPECT_EQ(row.at("devicetoken"), "0a1b2c3d");
  // The name is kept percent-escaped, its space as %20, and anyone reading the column has to
  // unescape it.
  EXPECT_EQ(row.at("devicename"), "%E5%B0%8F%E6%98%8E%20%E7%9A%84%E7%94%B5%E8%84%91");
  EXPECT_EQ(row.at("pushbadge"), "enabled");
  EXPECT_EQ(row.at("pushsound"), "disabled");
  EXPECT_EQ(row.at("pushalert"), "enabled");
  // A device registered with no user signed in is stored under uid 0, not under an empty value.
  EXPECT_EQ(row.at("uid"), "0");
  EXPECT_EQ(row.at("client"), "Linux x86_64,6.1");

  // Registering again, now signed in with a new token: one row, brought up to date.
  device.uid = addAccount("c@example.com", "USERSECRET4");
  device.usecret = "USERSECRET4";
  device.deviceToken = "<ffff eeee>";
  // Without this minute both registrations would carry the same time, and the check that `updated`
  // moved while `registered` did not could not hold.
  env.clock().advanceBy(60);
  EXPECT_EQ(statusOf(answer(makeDeviceRegisterRequest(device, clientSettings()).url())), "success");
  rows = server->database().query("SELECT devicetoken, uid, registered, updated FROM devices");
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().at("devicetoken"), "ffffeeee");
  EXPECT_EQ(rows->front().at("uid"), device.uid);
  EXPECT_NE(rows->front().at("registered"), rows->front().at("updated"));

  // The device id is what ties a second registration to its row, so a request without one is
  // refused. "register" is the one task accepted here.
  HiRequest noDevice = request("tavemo.device.register");
  noDevice.setParameterForKey("task", "register");
  noDevice.makeURL();
  EXPECT_EQ(messageOf(answer(noDevice.url())), "缺少设备标识");
  HiRequest otherTask = request("tavemo.device.register");
  otherTask.setParameterForKey("task", "unregister");
  otherTask.setParameterForKey("deviceuid", "DEVICE-A");
  otherTask.makeURL();
  EXPECT_EQ(statusOf(answer(otherTask.url())), "failure");
}

TEST_P(EndpointTest, FormPostsAreVerifiedLikeGets) {
  HiRequest r = request("tavemo.kx.vercom");
  r.setParameterForKey("appVersion", "1.0");
  r.makeURL();
  // The URL was signed before the body existed, so the signature does not cover the form fields.
  // They are still parsed strictly: the broken escape %zz further down fails the whole request.
  auto res = client->Post(target(r.url()).c_str(), "user=%7B%22uid%22%3A%221%22%7D&tizhi=%7B%7D",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(statusOf(*parseJson(res->body)), "success") << res->body;
  res = client->Post(target(r.url()).c_str(), "user=%zz", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(messageOf(*parseJson(res->body)), "请求格式错误");
}

TEST_P(EndpointTest, TheLogNamesRequestsButNoSecrets) {
  std::string uid = addAccount("d@example.com", "USERSECRET5");
  HiRequest r = request("tavemo.kx.vercom");
  r.setParameterForKey("appVersion", "1.0");
  r.setUid(uid);
  r.setUsecret("USERSECRET5");
  r.makeURL();
  EXPECT_EQ(statusOf(answer(r.url())), "success");
  // Stopping the server first makes sure the log is written out before it is read.
  server->stop();
  std::string log = readFile(env.root() / "server" / "server.log");
  EXPECT_NE(log.find("GET /request/ method=tavemo.kx.vercom uid=" + uid + " 200 success"), std::string::npos) << log;
  // The signature and the packed parameters are both part of the request URL, so logging the full
  // query would fail here.
  for (const std::string& secret : {std::string("USERSECRET5"), r.sign(), r.parameters(), server->settings().appSecret})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_P(EndpointTest, ConcurrentRequestsAreAllServed) {
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  // Sized in advance with one slot for each thread: no two threads write the same element and the
  // vector never reallocates, so no lock is needed. The slots are read only after the joins.
  std::vector<int> successes(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client own(server->baseUrl());
      // The URLs are already escaped; escaping them again would change what the server checks the
      // signature against.
      own.set_url_encode(false);
      for (int i = 0; i < kEach; ++i) {
        HiRequest r = request(i % 2 ? "tavemo.kx.vercom" : "tavemo.device.register");
        r.setParameterForKey("appVersion", "1.0");
        r.setParameterForKey("task", "register");
        // Thread and round together make each id unique, so no registration updates another's row.
        r.setParameterForKey("deviceuid", "D" + std::to_string(t) + "-" + std::to_string(i));
        r.makeURL();
        auto res = own.Get(target(r.url()).c_str());
        if (res && stringForKey(*parseJson(res->body), "status") == "success") ++successes[t];
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(successes[t], kEach) << "thread " << t;
  auto count = server->database().query("SELECT COUNT(*) AS n FROM devices");
  ASSERT_TRUE(count);
  // Even rounds register. Of 25 rounds, 0 to 24, that is 13, or (25 + 1) / 2, and 8 threads make
  // 104 rows. A lost or doubled write would change the count.
  EXPECT_EQ(count->front().at("n"), std::to_string(kThreads * ((kEach + 1) / 2)));
}

// Runs every TEST_P above once per engine, so a new test in this suite must not lean on the
// behaviour of a single one.
INSTANTIATE_TEST_SUITE_P(Engines, EndpointTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
