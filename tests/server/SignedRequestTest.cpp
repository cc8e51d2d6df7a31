/*
 * Builds request URLs with the client's HiRequest and passes their query text to the server's
 * RequestVerifier, so the two ends of the wire format are checked against each other. A verdict
 * gives the decoded request or a failure text, and the tests look at both. The fixture's verifier
 * takes its time from platform::Clock. Packed parameters are also split on their own, without a
 * signature or a fixture, through the static splitParameters.
 */
#include <gtest/gtest.h>

#include "net/HiRequest.h"
#include "protocol/Base64.h"
#include "protocol/UrlEscaping.h"
#include "server/http/SignedRequest.h"
#include "tests/support/ClientSettings.h"
#include "tests/support/TestSupport.h"

namespace tavemo::server {
namespace {

constexpr const char* kSecret = test::kOfflineAppSecret;

Settings clientSettings() { return test::offlineClientSettings("张三的手机,6.1"); }

// Without a "?" find returns npos, and npos + 1 wraps to 0, so the whole text comes back.
std::string queryOf(const std::string& url) { return url.substr(url.find('?') + 1); }

class SignedRequestTest : public ::testing::Test {
 protected:
  test::TestEnvironment env;
  RequestVerifier verifier{"brightoak", kSecret, 300, [] { return platform::Clock::currentTime(); }};
};

TEST_F(SignedRequestTest, DecodesEveryFieldAsTheClientMeantIt) {
  HiRequest r(clientSettings());
  r.setMethod("tavemo.foodsearch.getbyword");
  r.setParameterForKey("keyword", "米&面");
  r.setParameterForKey("note", "a=b");
  r.setParameterForKey("name", "中文 名字");
  r.setParameterForKey("long", std::string(120, 'x'));  // packs over several lines
  r.setUid("42");
  r.setUsecret("S3CRET");
  r.makeURL();
  auto verdict = verifier.verify(queryOf(r.url()));
  ASSERT_TRUE(verdict.request) << verdict.failure;
  // This refers into verdict, which is assigned again for the second request below, so the first
  // request's checks must all come before that.
  const SignedRequest& s = *verdict.request;
  EXPECT_EQ(s.method, "tavemo.foodsearch.getbyword");
  EXPECT_EQ(s.timestamp, r.requestTime());
  EXPECT_FALSE(s.cacheable());
  EXPECT_EQ(s.uid, "42");
  EXPECT_EQ(s.usecret, "S3CRET");
  EXPECT_EQ(s.client, "张三的手机,6.1");
  EXPECT_EQ(s.uuid, "DEVICE-1");
  EXPECT_EQ(s.version, "2.0");
  EXPECT_EQ(s.parameters.allKeys(), (std::vector<std::string>{"keyword", "note", "name", "long"}));
  EXPECT_EQ(s.parameter("keyword"), "米&面");
  EXPECT_EQ(s.parameter("note"), "a=b");
  EXPECT_EQ(s.parameter("name"), "中文 名字");
  EXPECT_EQ(s.parameter("long"), std::string(120, 'x'));

  HiRequest day(clientSettings());
  day.setMethod("tavemo.recipe.get");
  day.makeCacheableURL();
  verdict = verifier.verify(queryOf(day.url()));
  ASSERT_TRUE(verdict.request) << verdict.failure;
  EXPECT_TRUE(verdict.request->cacheable());
  // The literal date relies on the clock in env, not on the day the test runs.
  EXPECT_EQ(verdict.request->currentDate, "20260101");
  EXPECT_TRUE(verdict.request->parameters.empty());
}

// Strings holding a NUL are built with an explicit length, since a bare literal would end at it:
// "a\0b" needs the 3 to keep its "b". The C1 and bidi cases are well-formed UTF-8, so they are
// refused for the character itself and not for a broken encoding.
TEST_F(SignedRequestTest, ControlCharactersAndBrokenUtf8InSignedValuesAreRefused) {
  struct Case {
    const char* what;
    std::string parameter;  // a packed parameter's value
    std::string deviceId;   // a plain query field
    const char* failure;    // null: accepted
  } cases[] = {
      {"NUL in a parameter", std::string("a\0b", 3), "DEVICE-1", "请求含有无效字符"},
      {"escape sequence", "\x1b[31mred", "DEVICE-1", "请求含有无效字符"},
      {"invalid UTF-8", "\xff\xfe", "DEVICE-1", "请求含有无效字符"},
      {"DEL", "a\x7f", "DEVICE-1", "请求含有无效字符"},
      {"a C1 control", "a\u0085b", "DEVICE-1", "请求含有无效字符"},
      {"a bidi override", "反\u202e转", "DEVICE-1", "请求含有无效字符"},
      {"NUL in the device id", "fine", std::string("DEV\0ICE", 7), "请求含有无效字符"},
      {"escape in the device id", "fine", "DEV\x1bICE", "请求含有无效字符"},
      {"line breaks and tabs stay", "第一行\n第二行\t\r", "DEVICE-1", nullptr},
  };
  for (const auto& c : cases) {
    Settings settings = clientSettings();
    settings.deviceId = c.deviceId;
    HiRequest r(settings);
    r.setMethod("tavemo.kx.vercom");
    r.setParameterForKey("note", c.parameter);
    r.makeURL();
    auto verdict = verifier.verify(queryOf(r.url()));
    // An accepted value must also come back unchanged, line breaks and tabs included.
    if (!c.failure) {
      ASSERT_TRUE(verdict.request) << c.what << ": " << verdict.failure;
      EXPECT_EQ(verdict.request->parameter("note"), c.parameter) << c.what;
      continue;
    }
    EXPECT_FALSE(verdict.request) << c.what;
    EXPECT_EQ(verdict.failure, c.failure) << c.what;
  }

  // A name packed twice is refused rather than letting the last one win.
  HiRequest twice(clientSettings());
  twice.setMethod("tavemo.kx.vercom");
  // The repeated name is packed by hand and signed after the method, text and time are set, so the
  // request fails on its parameters and not on its signature.
  twice.setParameters(base64Encode("appVersion=1.0&appVersion=9.9", false));
  twice.setRequestTime(HiRequest::requestTimeText(platform::Clock::currentTime()));
  twice.makeSign();
  std::string url = "sign=" + twice.sign() + "&parameters=" + percentEscape(twice.parameters()) +
                    "&method=tavemo.kx.vercom&timestamp=" + percentEscape(percentEscape(twice.requestTime())) +
                    "&v=2.0&appkey=brightoak";
  auto verdict = verifier.verify(url);
  EXPECT_FALSE(verdict.request);
  EXPECT_EQ(verdict.failure, "请求参数无法解析");
}

// A piece without "=" belongs to the value before it: "k=米&面&n=1" splits into "k=米", "面" and
// "n=1", and "面" goes back onto k with its "&".
TEST(SplitParameters, SplitsOnAmpersandAndTheFirstEquals) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"", {}},
      {"a=1", {{"a", "1"}}},
      {"a=1&b=", {{"a", "1"}, {"b", ""}}},
      {"a=x=y&b=2", {{"a", "x=y"}, {"b", "2"}}},
      {"k=米&面&n=1", {{"k", "米&面"}, {"n", "1"}}},
      // The one form the wire cannot tell apart: "&" followed by "=" in a value.
      {"k=a&b=c", {{"k", "a"}, {"b", "c"}}},
  };
  for (const auto& c : cases) {
    auto pairs = RequestVerifier::splitParameters(c.text);
    ASSERT_TRUE(pairs) << c.text;
    std::vector<std::pair<std::string, std::string>> got(pairs->begin(), pairs->end());
    EXPECT_EQ(got, c.pairs) << c.text;
  }
  // "novalue" has no earlier value to join, "=1" and "a=1&=2" have an empty name, and the last
  // repeats "a".
  for (const char* bad : {"novalue", "=1", "a=1&=2", "a=1&b=2&a=3"}) EXPECT_FALSE(RequestVerifier::splitParameters(bad)) << bad;
}

}  // namespace
}  // namespace tavemo::server
