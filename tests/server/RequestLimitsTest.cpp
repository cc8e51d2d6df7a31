/*
 * Checks that the server refuses requests beyond its limits without paying for them: times its
 * clock cannot hold, bodies that are too large or badly signed, and idle connections at shutdown.
 * The first two tests use the shared fixture and run on each engine. The memory test starts the
 * server binary as a child process, so that the figures read from /proc are the server's alone and
 * not the test's. The stop test builds its own server to set a long keep-alive time.
 */
#include <signal.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"
#include "platform/http/HttpClient.h"
#include "protocol/UrlEscaping.h"
#include "tests/server/ChildProcess.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

using RequestLimitsTest = EngineServerFixture;

// A one-time request signed for `requestTime` instead of now.
std::string signedAt(HiRequest r, const std::string& requestTime) {
  // The time goes in before the parameters and the signature are made, so both are built with it
  // in place. It is escaped twice in the URL: a space becomes %20 and then %2520, so one decoding
  // still leaves %20. The request is a copy, which lets a caller sign the same one for several
  // times.
  r.setRequestTime(requestTime);
  r.makeParameters();
  r.makeSign();
  return r.requestUrl() + "?sign=" + r.sign() + "&parameters=" + percentEscape(r.parameters()) +
         "&method=" + r.method() + "&timestamp=" + percentEscape(percentEscape(requestTime)) + "&v=2.0&appkey=" +
         r.app();
}

std::string localText(std::time_t t) {
  std::tm f{};
  localtime_r(&t, &f);
  char text[32];
  // Four-digit years give 19 characters and a terminator, well within the 32 bytes. The text is in
  // the process's local time zone.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &f);
  return text;
}

TEST_P(RequestLimitsTest, TimestampsBeyondWhatTheClockHoldsAreRefused) {
  HiRequest r = request("tavemo.kx.vercom");
  r.setParameterForKey("appVersion", "1.0");
  const std::time_t now = std::chrono::system_clock::to_time_t(platform::Clock::currentTime());
  // 2^64 ns later: in 64-bit nanoseconds this time wraps around to the present (in 2610).
  const std::time_t wrapsToNow = now + 18446744074;
  // 2^64 ns is 18446744073.71 s, so the rounded-up offset wraps to about 0.3 s after now and would
  // pass as a current time if the overflow went unnoticed. Signed 64-bit nanoseconds since 1970
  // end at 2262-04-11 23:47:16 UTC, close to the third value.
  for (const std::string& time : {localText(wrapsToNow), std::string("2611-01-01 08:00:00"),
                                  std::string("2262-04-12 00:00:00"), std::string("9999-12-31 23:59:59")}) {
    Json p = answer(signedAt(r, time));
    EXPECT_EQ(stringForKey(p, "status"), "failure") << time;
    EXPECT_EQ(stringForKey(p, "status_msg"), "请求时间格式错误") << time;
  }
  // The same hand-built URL with the present time succeeds, which shows that the refusals above
  // come from the time and not from how the URL was put together.
  EXPECT_EQ(stringForKey(answer(signedAt(r, localText(now))), "status"), "success");
}

TEST_P(RequestLimitsTest, BodiesAreBoundedAndOnlyReadOnceTheSignatureHolds) {
  const std::string uid = addAccount("limits@example.com", "USERSECRET9");
  auto url = [&](bool goodSignature) {
    HiRequest r = request("tavemo.userinfo.upload");
    r.setUid(uid);
    r.setUsecret("USERSECRET9");
    r.makeURL();
    // Overwrites the first four characters after "sign=", which is 5 long, and leaves the rest of
    // the URL as signed. For example, sign=9f3c... becomes sign=0000...
    return goodSignature ? target(r.url()) : target(r.url()).replace(target(r.url()).find("sign=") + 5, 4, "0000");
  };
  const std::string big(4 * 1024 * 1024, 'a');
  // The field name and "=" add 9 bytes, so this body is exactly 9 bytes over the bound.
  const std::string overBound = "todolist=" + std::string(server::LocalServer::kMaxBody, 'b');
  struct Case {
    const char* what;
    bool goodSignature;
    std::string body;
    const char* type;
    const char* message;
  } cases[] = {
      {"bad signature, form", false, big, "application/x-www-form-urlencoded", "签名验证失败"},
      {"bad signature, JSON", false, big, "application/json", "签名验证失败"},
      {"bad signature, multipart", false, big, "multipart/form-data; boundary=xyz", "签名验证失败"},
      {"bad signature, bytes", false, big, "application/octet-stream", "签名验证失败"},
      {"signed but not a form", true, "{\"user\":{}}", "application/json", "上传的内容必须是表单"},
      {"signed form over the bound", true, overBound, "application/x-www-form-urlencoded", "上传的内容太多，请分几次上传"},
  };
  for (const auto& c : cases) {
    auto res = client->Post(url(c.goodSignature).c_str(), c.body, c.type);
    ASSERT_TRUE(res) << c.what;
    // A refusal is still an HTTP 200; the reason is found only in status_msg.
    EXPECT_EQ(res->status, 200) << c.what;
    EXPECT_EQ(stringForKey(*parseJson(res->body), "status_msg"), c.message) << c.what;
  }
  // An empty post needs no form type; a form just under the bound is taken.
  auto bare = client->Post(url(true).c_str(), "", "");
  ASSERT_TRUE(bare);
  EXPECT_EQ(stringForKey(*parseJson(bare->body), "status"), "success") << bare->body;
  platform::http::HttpClient http;
  platform::http::Request near;
  near.url = server->baseUrl() + url(true);
  // The padding alone is 921600 bytes, and as the letter c needs no escaping, the encoded form is
  // hardly larger.
  auto taken = http.postFormSync(near, {{"todolist", "{}"}, {"pad", std::string(900 * 1024, 'c')}});
  ASSERT_TRUE(taken.ok()) << taken.error->message;
  EXPECT_EQ(stringForKey(*parseJson(taken.response.body), "status"), "success") << taken.response.body;

  // Other methods and other paths are turned away before any body is read.
  auto put = client->Put(url(true).c_str(), "x", "text/plain");
  auto remove = client->Delete(url(true).c_str());
  auto elsewhere = client->Post("/m/kx/solarterm/x.jpg", "x", "text/plain");
  ASSERT_TRUE(put && remove && elsewhere);
  // A known path with the wrong method gives 405, while a post to a path that takes none gives
  // 404.
  EXPECT_EQ(put->status, 405);
  EXPECT_EQ(remove->status, 405);
  EXPECT_EQ(elsewhere->status, 404);
}

// Finds a line such as "VmRSS:    5120 kB" and returns its number, here 5120. The field must
// include the colon, as the text after it is what gets parsed. A missing field or a process that
// is gone gives -1.
std::int64_t residentKilobytes(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field)) return intValue(trim(line.substr(std::string(field).size())));
  return -1;
}

TEST(RequestLimitsBinary, ForgedFourMegabytePostsLeaveTheServersMemoryAsItWas) {
  TestEnvironment env;
  fs::path data = env.root() / "server";
  Child server = spawn({TAVEMO_SERVER_BINARY, "--port", "0", "--data", data.string(), "--quiet"});
  const std::string base = listeningBase(server);
  ASSERT_FALSE(base.empty());
  httplib::Client http(base);
  http.set_url_encode(false);
  const std::string forged =
      "/request/?sign=00000000000000000000000000000000&parameters=&method=tavemo.userinfo.upload"
      "&timestamp=0&v=2.0&appkey=brightoak&uid=1&usecret=X";
  const char* const types[] = {"application/x-www-form-urlencoded", "application/json", "text/plain",
                               "multipart/form-data; boundary=xyz", "application/octet-stream"};
  const std::string body(4 * 1024 * 1024, 'z');
  auto post = [&](int i, const std::string& sent) {
    // A lost connection counts as not refused, so it shows up as a total below 45 at the end.
    auto res = http.Post(forged.c_str(), sent, types[i % 5]);
    return res && stringForKey(*parseJson(res->body), "status_msg") == "签名验证失败";
  };
  // A small post of each kind first, so that what the server sets up once (threads' caches, a
  // sanitizer's record of new call paths) is not counted; small, so the peak still tells
  // whether a 4 MB body was ever held.
  int refused = 0;
  for (int i = 0; i < 5; ++i) refused += post(i, std::string(1024, 'z'));
  const std::int64_t rssBefore = residentKilobytes(server.pid, "VmRSS:");
  // VmHWM is the highest resident size so far and does not drop when memory is freed, so it
  // reveals a body that was held only briefly. VmRSS shows what is kept afterwards.
  const std::int64_t peakBefore = residentKilobytes(server.pid, "VmHWM:");
  ASSERT_GT(rssBefore, 0);
  // Eight posts of each content type, 160 MB in all; with the five small ones that makes 45
  // refusals.
  for (int i = 0; i < 40; ++i) refused += post(i, body);
  EXPECT_EQ(refused, 45);
  const std::int64_t rssAfter = residentKilobytes(server.pid, "VmRSS:");
  const std::int64_t peakAfter = residentKilobytes(server.pid, "VmHWM:");
  // Not even one body was ever held: the peak stays below a single 4 MB body above the start.
  EXPECT_LT(peakAfter - peakBefore, 4 * 1024) << "peak " << peakBefore << " kB before, " << peakAfter << " kB after";
  EXPECT_LT(rssAfter - rssBefore, 4 * 1024) << "RSS " << rssBefore << " kB before, " << rssAfter << " kB after";
  ::kill(server.pid, SIGTERM);
  // The server has to end by itself with exit code 0 on SIGTERM, not be killed by the signal.
  EXPECT_EQ(waitFor(server), 0);
}

TEST(LocalServerStop, DoesNotWaitForIdleKeepAliveConnections) {
  TestEnvironment env;
  server::LocalServer::Options options;
  options.dataDir = env.root() / "server";
  options.keepAliveSeconds = 120;  // a stop that waited for them would take two minutes
  server::LocalServer s(options);
  std::string error;
  ASSERT_TRUE(s.start(error)) << error;
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < 100; ++i) {
    clients.push_back(std::make_unique<httplib::Client>(s.baseUrl()));
    clients.back()->set_keep_alive(true);
    // Each client gets an answer first, so all 100 connections are open and idle when the stop
    // begins.
    auto res = clients.back()->Get("/request/");
    ASSERT_TRUE(res);
  }
  auto started = std::chrono::steady_clock::now();
  s.stop();
  auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  // The limit is half the keep-alive time: generous for a slow machine, yet out of reach for a
  // stop that waits for the connections to time out.
  EXPECT_LT(waited.count(), 60);
  // The connections were closed by the server: a next request on them finds nobody.
  EXPECT_FALSE(clients.front()->Get("/request/"));
}

INSTANTIATE_TEST_SUITE_P(Engines, RequestLimitsTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
