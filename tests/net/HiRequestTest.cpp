/*
 * Checks how a request turns its settings, user fields and parameters into packed Base64 text, an
 * upper-case MD5 signature and a finished URL. Tests build a HiRequest from offline settings, fill
 * it through setters, run one of the make calls and compare the getters with literals or with
 * separately computed values. makeURL takes the request time from the environment's clock, while
 * makeCacheableURL signs a fixed time of 0 and ends the URL with the day. The fixture puts that
 * clock at a known moment first, so timestamps and signatures come out the same on every run.
 */
#include <gtest/gtest.h>

#include "net/HiRequest.h"
#include "protocol/Base64.h"
#include "protocol/Md5.h"
#include "tests/support/ClientSettings.h"
#include "tests/support/TestSupport.h"

namespace tavemo {
namespace {

Settings testSettings() { return test::offlineClientSettings("Linux x86_64,6.1"); }

class HiRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { env.clock().set(*HiRequest::parseRequestTime("2026-01-01 08:00:00")); }
  test::TestEnvironment env;
};

TEST_F(HiRequestTest, StartsWithTheInitialValues) {
  HiRequest r(testSettings());
  EXPECT_EQ(r.app(), "brightoak");
  EXPECT_EQ(r.version(), "2.0");
  EXPECT_EQ(r.uid(), "0");
  EXPECT_EQ(r.usecret(), "0");
  EXPECT_EQ(r.uuid(), "DEVICE-1");
  EXPECT_EQ(r.client(), "Linux x86_64,6.1");
  EXPECT_EQ(r.secret(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_EQ(r.requestUrl(), "http://127.0.0.1:9/request/");
  // The constructor computes nothing: time, packed parameters, signature and URL stay empty until
  // a make call, and the method until setMethod.
  EXPECT_TRUE(r.requestTime().empty());
  EXPECT_TRUE(r.parameters().empty());
  EXPECT_TRUE(r.sign().empty());
  EXPECT_TRUE(r.method().empty());
  EXPECT_TRUE(r.parametersDict().empty());
  EXPECT_TRUE(r.url().empty());
}

TEST_F(HiRequestTest, NoParametersStillSignsAnEmptyField) {
  HiRequest r(testSettings());
  r.setMethod("tavemo.kx.vercom");
  // One call packs, signs and assembles; makeParameters and makeSign need not be called before it.
  r.makeURL();
  EXPECT_EQ(r.parameters(), "");
  // MD5 of "appkey=brightoakappsecret=ABC…345parameters=timestamp=2026-01-01 08:00:00".
  EXPECT_EQ(r.sign(), "C6E4F7C8D63F3AFD7ADFE1BEA18CE6C8");
  // The timestamp is escaped twice, its space becoming %20 and then %2520, while the client text
  // is escaped once. Colons and commas stay as they are. The signature is taken over the plain
  // time with its space.
  EXPECT_EQ(r.url(),
            "http://127.0.0.1:9/request/?sign=C6E4F7C8D63F3AFD7ADFE1BEA18CE6C8&parameters=&method=tavemo.kx.vercom"
            "&timestamp=2026-01-01%252008:00:00&v=2.0&appkey=brightoak&uuid=DEVICE-1&client=Linux%20x86_64,6.1");
  EXPECT_EQ(r.requestTime(), "2026-01-01 08:00:00");
}

TEST_F(HiRequestTest, PacksWithALineBreakAfterEvery64Characters) {
  // Base64 makes 4 characters out of 3 bytes, so 48 bytes fill a line of 64 exactly. "k=" with 46
  // characters is 48 bytes and gets no break, not even a trailing one; with 47 it is 49 bytes, and
  // the last group, "eA==", moves to a second line.
  struct Case {
    std::string value;  // "k=" + value is the joined text
    std::string packed;
  } cases[] = {
      {std::string(46, 'x'), "az14eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4"},
      {std::string(47, 'x'), "az14eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4\r\neA=="},
  };
  for (const auto& c : cases) {
    HiRequest r(testSettings());
    r.setParameterForKey("k", c.value);
    r.makeParameters();
    EXPECT_EQ(r.parameters(), c.packed) << c.value.size() + 2 << " bytes";
  }
  // In the URL the line break travels as %0D%0A; "=" of the padding stays.
  HiRequest r(testSettings());
  r.setParameterForKey("k", std::string(47, 'x'));
  r.makeURL();
  EXPECT_NE(r.url().find("eHh4%0D%0AeA==&method="), std::string::npos) << r.url();
  EXPECT_EQ(r.url().find('\r'), std::string::npos);
}

TEST_F(HiRequestTest, ValuesTravelUnescapedInsideTheBase64) {
  HiRequest r(testSettings());
  r.setParameterForKey("name", "中文");
  r.setParameterForKey("k", "a&b=c");
  // The joined text is 19 bytes: 5 for "name=", 6 for the two UTF-8 characters, 1 for the
  // ampersand and 7 for "k=a&b=c". That packs into 28 characters, the last two of them padding.
  r.makeParameters();
  EXPECT_EQ(r.parameters(), "bmFtZT3kuK3mlocmaz1hJmI9Yw==");
  EXPECT_EQ(base64Decode(r.parameters()), "name=中文&k=a&b=c");
}

TEST_F(HiRequestTest, ParametersKeepTheirOrderAndAnAbsentValueRemovesOne) {
  HiRequest r(testSettings());
  r.setParameterForKey("b", "2");
  r.setParameterForKey("a", "1");
  r.setParameterForKey("c", "3");
  // Setting a key again changes its value but keeps its first place, so b stays ahead of a.
  r.setParameterForKey("b", "4");
  r.setParameterForKey("c", std::nullopt);
  r.makeParameters();
  EXPECT_EQ(base64Decode(r.parameters()), "b=4&a=1");
  // Reused with no parameters left: the previous packing does not linger.
  r.setParameterForKey("a", std::nullopt);
  r.setParameterForKey("b", std::nullopt);
  r.makeURL();
  EXPECT_EQ(r.parameters(), "");
  EXPECT_NE(r.url().find("&parameters=&method="), std::string::npos);
}

TEST_F(HiRequestTest, UserFieldsOnlyWhenBothAreSet) {
  struct Case {
    const char* uid;
    const char* usecret;
    // "0" is the initial value of both fields and counts as not set. One field alone must be
    // neither signed nor put into the URL.
    bool signedWithUser;
  } cases[] = {{"0", "0", false}, {"42", "0", false}, {"0", "S3CRET", false}, {"42", "S3CRET", true}};
  for (const auto& c : cases) {
    HiRequest r(testSettings());
    r.setMethod("tavemo.kx.vercom");
    r.setParameterForKey("appVersion", "1.0");
    r.setUid(c.uid);
    r.setUsecret(c.usecret);
    r.makeCacheableURL();
    // The signed text joins names and values without separators and takes the parameters in their
    // packed form, here the Base64 of "appVersion=1.0". The method is set above but is not part of
    // it.
    std::string text = "appkey=brightoakappsecret=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345parameters=YXBwVmVyc2lvbj0xLjA="
                       "timestamp=0";
    if (c.signedWithUser) text += "uid=42usecret=S3CRET";
    std::string expected = md5(text);
    for (char& ch : expected) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(r.sign(), expected) << c.uid << "/" << c.usecret;
    bool inUrl = r.url().find("&uid=42&usecret=S3CRET&currentdate=") != std::string::npos;
    EXPECT_EQ(inUrl, c.signedWithUser) << r.url();
    EXPECT_EQ(r.url().find("&uid=") != std::string::npos, c.signedWithUser) << r.url();
  }
  // The loop gets its expected values from the program's own md5; this literal does not depend on
  // it. No method is set, which makes no difference to the signature.
  HiRequest both(testSettings());
  both.setUid("42");
  both.setUsecret("S3CRET");
  both.setParameterForKey("appVersion", "1.0");
  both.makeCacheableURL();
  EXPECT_EQ(both.sign(), "5E9CE9D08189CD0A23E3E253EACD293A");  // computed independently
}

TEST_F(HiRequestTest, CacheableUrlIsStableForTheDayAndOnlyTheDateChanges) {
  // Each call builds a new request from the same input, so two results can differ only through the
  // clock.
  auto build = [] {
    HiRequest r(testSettings());
    r.setMethod("tavemo.recipe.get");
    r.setParameterForKey("cid", "7");
    r.makeCacheableURL();
    return r;
  };
  HiRequest morning = build();
  // From 08:00 to 11:00 on the same day: the URL must not change.
  env.clock().advanceBy(3 * 3600);
  HiRequest later = build();
  EXPECT_EQ(morning.url(), later.url());
  EXPECT_EQ(morning.requestTime(), "0");
  EXPECT_NE(morning.url().find("&timestamp=0&"), std::string::npos);

  // 27 hours after the start it is 11:00 on 2 January, one calendar day on.
  env.clock().advanceBy(24 * 3600);
  HiRequest nextDay = build();
  std::string a = morning.url(), b = nextDay.url();
  ASSERT_EQ(a.size(), b.size());
  // The date is the last 8 characters, so everything before it, the signature included, must be
  // equal: the day is not signed. "&currentdate=" has 13 characters, which with the date makes the
  // 21 compared below.
  EXPECT_EQ(a.substr(0, a.size() - 8), b.substr(0, b.size() - 8));
  EXPECT_EQ(a.substr(a.size() - 21), "&currentdate=20260101");
  EXPECT_EQ(b.substr(b.size() - 21), "&currentdate=20260102");
}

TEST_F(HiRequestTest, OneTimeUrlsFollowTheClock) {
  HiRequest r(testSettings());
  r.setMethod("tavemo.kx.vercom");
  r.makeURL();
  std::string first = r.url();
  // 61 seconds carry into the minutes, from 08:00:00 to 08:01:01. The same object is used again,
  // so makeURL has to read the clock on each call.
  env.clock().advanceBy(61);
  r.makeURL();
  EXPECT_EQ(r.requestTime(), "2026-01-01 08:01:01");
  EXPECT_NE(r.url(), first);
  EXPECT_NE(r.url().find("&timestamp=2026-01-01%252008:01:01&"), std::string::npos);
}

TEST_F(HiRequestTest, SignatureIsAlways32UpperCaseHexDigits) {
  for (const char* value : {"", "1", "中文", "a&b=c", "\r\n"}) {
    HiRequest r(testSettings());
    r.setParameterForKey("k", value);
    r.makeURL();
    ASSERT_EQ(r.sign().size(), 32u);
    for (char c : r.sign()) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << r.sign();
    std::string again = r.sign();
    // makeSign works on the time and parameters that makeURL left behind, so signing again must
    // give the same text.
    r.makeSign();
    EXPECT_EQ(r.sign(), again);
  }
}

TEST_F(HiRequestTest, NonAsciiClientTextIsEscaped) {
  Settings s = testSettings();
  s.client = "张三的手机,6.1";
  HiRequest r(s);
  r.makeURL();
  EXPECT_NE(r.url().find("&client=%E5%BC%A0%E4%B8%89%E7%9A%84%E6%89%8B%E6%9C%BA,6.1"), std::string::npos) << r.url();
}

TEST_F(HiRequestTest, RequestTimeTextReadsBack) {
  auto t = HiRequest::parseRequestTime("2026-03-04 05:06:07");
  ASSERT_TRUE(t);
  EXPECT_EQ(HiRequest::requestTimeText(*t), "2026-03-04 05:06:07");
  // The whole text has to fit the format: a "T" between date and time, month 13, hour 24, a letter
  // among the digits and a trailing space are each refused. So is "0", the time a cacheable
  // request carries.
  for (const char* bad : {"", "0", "2026-03-04T05:06:07", "2026-13-04 05:06:07", "2026-03-04 24:00:00",
                          "2026-03-04 05:06:0x", "2026-03-04 05:06:07 "})
    EXPECT_FALSE(HiRequest::parseRequestTime(bad)) << bad;
}

}  // namespace
}  // namespace tavemo
