/*
 * Opens the server's mobile pages through signed links and posts the feedback form the way a
 * browser would, on every database engine. A page's link carries signed fields, the feedback page
 * repeats them as hidden inputs, and the post sends them back with the typed text, so the server
 * checks them a second time. The tests follow that path and then read the stored feedback straight
 * from the database. Time comes from a manual clock, which lets links and forms age without
 * waiting.
 */
#include <regex>

#include "common/TextConventions.h"
#include "platform/foundation/Clock.h"

#include "platform/http/FormEncoding.h"
#include "server/methods/MobilePages.h"
#include "server/rules/FeedbackStore.h"
#include "server/rules/RequestLimits.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

class MobilePagesTest : public EngineServerFixture {
 protected:
  // Without a uid the link is a visitor's; with one it is signed with that user's secret.
  std::string feedbackLink(const std::string& uid = {}, const std::string& usecret = {}) {
    return pageLink("/kx/feedback", "tavemo.page.feedback", uid, usecret);
  }

  // The hidden inputs of a page, their values as a browser reads them.
  static platform::http::FormFields hiddenFields(const std::string& html) {
    platform::http::FormFields fields;
    // The pattern expects type, name and value in exactly this order and in double quotes, so a
    // change to the page's markup must be matched here. It is static because compiling a regex is
    // slow.
    static const std::regex input("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), input); it != std::sregex_iterator(); ++it) {
      std::string value = (*it)[2];
      // &amp; comes last so that its result is not decoded again by the other entities: "&amp;lt;"
      // becomes "&lt;" and stays that way, instead of turning into "<".
      for (auto [entity, text] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
        for (std::size_t at; (at = value.find(entity)) != std::string::npos;) value.replace(at, std::strlen(entity), text);
      fields.emplace_back((*it)[1], value);
    }
    return fields;
  }

  // Opens the feedback page and sends its form with `content`, as a browser would.
  httplib::Result submit(const std::string& pageUrl, const std::string& content, const std::string& contact = {}) {
    // The page is opened anew on each call, but the signed fields come from the link, so two
    // submissions through one link count as the same link. A failed page is reported here, and the
    // post then goes out without those fields.
    auto page = get(pageUrl);
    EXPECT_TRUE(page && page->status == 200);
    auto fields = hiddenFields(page ? page->body : "");
    EXPECT_FALSE(fields.empty());
    fields.emplace_back("content", content);
    fields.emplace_back("contact", contact);
    return client->Post("/kx/feedback", platform::http::encodeForm(fields), kFormType);
  }

  // Entries are expected in the order they were sent. A failed read is reported and gives an empty
  // list, so callers check the size before they index.
  std::vector<server::Feedback> stored() {
    auto all = server::FeedbackStore(server->database()).all();
    EXPECT_TRUE(all);
    return all ? *all : std::vector<server::Feedback>{};
  }
};

TEST_P(MobilePagesTest, EachPageOpensFromASignedLinkWithOrWithoutAUser) {
  const std::string uid = addAccount("page@example.com", "SECRET-1");
  struct Case {
    const char* path;
    const char* method;
    // A std::string and not a plain pointer, because the about page's text is put together from
    // the version in the settings.
    std::string shows;
  } cases[] = {
      {"/kx/feedback", "tavemo.page.feedback", "<textarea id=\"content\" name=\"content\">"},
      {"/kx/about2", "tavemo.page.about", "V " + server->settings().currentVersion + "</p>"},
      {"/kx/weibo", "tavemo.page.weibo", "<div class=\"post\">"},
      {"/kx/friendlink", "tavemo.page.friendlink", "<a rel=\"noreferrer\" href=\"https://"},
  };
  for (const auto& c : cases) {
    // Every page is opened twice, as a visitor and as a signed-in user, which makes eight loads.
    for (bool signedIn : {false, true}) {
      SCOPED_TRACE(std::string(c.path) + (signedIn ? " signed in" : " visitor"));
      auto res = get(signedIn ? pageLink(c.path, c.method, uid, "SECRET-1") : pageLink(c.path, c.method));
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 200);
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
      EXPECT_NE(res->body.find(c.shows), std::string::npos) << res->body;
      // Nothing is fetched from elsewhere: no pictures, scripts, style sheets or fonts.
      for (const char* outside : {"<img", "<script", "<link", "src=", "url(", "@import"})
        EXPECT_EQ(res->body.find(outside), std::string::npos) << outside;
      // Its address holds the signed fields; a followed link must not pass it on.
      EXPECT_NE(res->body.find("<meta name=\"referrer\" content=\"no-referrer\">"), std::string::npos);
    }
  }
  // The form carries the link's signed fields on, the user's only when there is one.
  auto visitor = hiddenFields(get(feedbackLink())->body);
  auto member = hiddenFields(get(feedbackLink(uid, "SECRET-1"))->body);
  auto has = [](const platform::http::FormFields& fields, const char* name) {
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
  };
  // These five must be in the form for both kinds of link, since the post is verified from them
  // alone.
  for (const char* name : {"sign", "parameters", "method", "timestamp", "appkey"}) {
    EXPECT_TRUE(has(visitor, name)) << name;
    EXPECT_TRUE(has(member, name)) << name;
  }
  EXPECT_FALSE(has(visitor, "uid"));
  EXPECT_TRUE(has(member, "uid"));
}

TEST_P(MobilePagesTest, ALinkThatDoesNotCheckGetsTheErrorPage) {
  const std::string uid = addAccount("page@example.com", "SECRET-1");
  const std::string good = pageLink("/kx/about2", "tavemo.page.about");
  // Only the first occurrence is replaced, and the text must be there: replace throws when find
  // returns npos.
  auto replaced = [](std::string url, const std::string& from, const std::string& to) {
    return url.replace(url.find(from), from.size(), to);
  };
  // Skips the five characters of "sign=" and takes the 32 of the signature, which the case below
  // swaps for 32 letters A of the same length.
  const std::string sign = good.substr(good.find("sign=") + 5, 32);
  // This link is signed correctly, but by makeCacheableURL instead of makeURL. The pages refuse
  // that form even so.
  HiRequest dayStable = request("tavemo.page.about");
  dayStable.setRequestUrl(server->baseUrl() + "/kx/about2");
  dayStable.makeCacheableURL();
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {
      {"unsigned", server->baseUrl() + "/kx/about2"},
      {"unsigned with a query", server->baseUrl() + "/kx/about2?method=tavemo.page.about"},
      {"signature changed", replaced(good, sign, std::string(32, 'A'))},
      {"parameters changed", replaced(good, "parameters=", "parameters=ZW1haWw9eA")},
      {"signed for another page", replaced(good, "/kx/about2", "/kx/weibo")},
      {"another user's secret", pageLink("/kx/about2", "tavemo.page.about", uid, "SECRET-2")},
      {"unknown user", pageLink("/kx/about2", "tavemo.page.about", "999", "SECRET-1")},
      {"day-stable form", dayStable.url()},
  };
  // Each refusal is a readable HTML page with status 403, and nothing of the about page may leak
  // into it.
  for (const auto& c : cases) {
    auto res = get(c.url);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 403) << c.what;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(res->body.find("无法打开页面"), std::string::npos) << c.what;
    EXPECT_EQ(res->body.find("关于"), std::string::npos) << c.what;
  }
  // A link older than the time window.
  env.clock().advanceBy(server->settings().timestampWindowSeconds + 1);
  // The link is the untouched one from above, now one second past the window. Its age alone gets
  // it refused, and with a message of its own.
  auto stale = get(good);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 403);
  EXPECT_NE(stale->body.find("请求已过期"), std::string::npos);
}

TEST_P(MobilePagesTest, FeedbackIsStoredWithTheAccountItCameFrom) {
  const std::string uid = addAccount("page@example.com", "SECRET-1");
  // The contact is typed with blanks around it and must be stored without them.
  auto res = submit(feedbackLink(uid, "SECRET-1"), "体质测试的题目可以再多一些。", " page@example.com ");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("谢谢您的反馈"), std::string::npos);
  // A visitor's feedback is accepted as well and is stored with an empty uid.
  res = submit(feedbackLink(), "没登录也能反馈吗？");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);

  auto entries = stored();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].uid, uid);
  EXPECT_EQ(entries[0].content, "体质测试的题目可以再多一些。");
  EXPECT_EQ(entries[0].contact, "page@example.com");
  EXPECT_EQ(entries[0].created, timestampText(platform::Clock::currentTime()));  // the manual clock
  EXPECT_EQ(entries[1].uid, "");
  EXPECT_EQ(entries[1].contact, "");
}

TEST_P(MobilePagesTest, MarkupInFeedbackIsStoredAsTextAndEscapedWhenShown) {
  // Tags, both kinds of quote, an ampersand, an emoji and a line break in one text, to see which
  // of them are altered.
  const std::string content = "<script>alert('x')</script> & \"引号\" 😀\n第二行";
  auto res = submit(feedbackLink(), content, "<b>me</b>");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.find("<script"), std::string::npos);
  EXPECT_EQ(res->body.find("<b>"), std::string::npos);
  // The ampersand is escaped once, while the emoji and the line break pass through unchanged.
  EXPECT_NE(res->body.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;引号&quot; 😀\n第二行"),
            std::string::npos)
      << res->body;
  auto entries = stored();
  ASSERT_EQ(entries.size(), 1u);
  // The store keeps the raw text. Escaping belongs to showing it, and stored entities would be
  // escaped a second time there.
  EXPECT_EQ(entries[0].content, content);
  EXPECT_EQ(entries[0].contact, "<b>me</b>");
}

// Tabs and line breaks are text; NUL, ESC and bidi controls are refused on either engine.
TEST_P(MobilePagesTest, FeedbackWithControlCharactersIsRefusedAndNotStored) {
  // The length 7 counts two three-byte characters and the NUL between them; without it the string
  // would end at the NUL.
  for (const std::string content : {std::string("坏\0字", 7), std::string("\x1b[2J清屏"), std::string("反\u202e转")}) {
    auto res = submit(feedbackLink(), content);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
  }
  auto res = submit(feedbackLink(), "第一行\r\n\t第二行");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  ASSERT_EQ(stored().size(), 1u);
  // The browser's CR LF is stored as a single LF, and the tab is kept.
  EXPECT_EQ(stored()[0].content, "第一行\n\t第二行");
}

TEST_P(MobilePagesTest, LongFeedbackIsKeptWholeAndABodyOverTheLimitIsRefused) {
  std::string tenThousand;
  // Every tenth character is a full stop. At three bytes each the text is 30,000 bytes long, or
  // 90,000 once escaped in the form.
  for (int i = 0; i < 10000; ++i) tenThousand += i % 10 == 9 ? "。" : "好";
  auto res = submit(feedbackLink(), tenThousand);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].content, tenThousand);

  // Each Chinese character takes nine bytes escaped.
  std::string tooMuch;
  while (tooMuch.size() * 3 <= server::MobilePages::kMaxFeedbackForm) tooMuch += "长";
  res = submit(feedbackLink(), tooMuch);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_NE(res->body.find("反馈内容太长了"), std::string::npos);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_P(MobilePagesTest, TheFormPostIsCheckedAgain) {
  const std::string uid = addAccount("page@example.com", "SECRET-1");
  const std::string pageUrl = feedbackLink(uid, "SECRET-1");
  auto fields = hiddenFields(get(pageUrl)->body);
  // The form is taken by value, so the added content never ends up in the shared fields. -1 stands
  // for no answer at all and matches none of the expected statuses.
  auto post = [&](platform::http::FormFields form, const char* type = kFormType) {
    form.emplace_back("content", "一条意见");
    auto res = client->Post("/kx/feedback", platform::http::encodeForm(form), type);
    return res ? res->status : -1;
  };
  // Changes one field and leaves the signature as it was, so the two no longer belong together.
  auto with = [&](const std::string& name, const std::string& value) {
    auto changed = fields;
    for (auto& f : changed)
      if (f.first == name) f.second = value;
    return changed;
  };
  EXPECT_EQ(post({}), 403);                                      // no signed fields
  EXPECT_EQ(post(with("sign", std::string(32, '0'))), 403);      // tampered
  EXPECT_EQ(post(with("uid", "1" + uid)), 403);                  // another account
  EXPECT_EQ(post(with("method", "tavemo.page.about")), 403);     // signed for another page
  EXPECT_EQ(post(fields, "text/plain"), 400);
  EXPECT_TRUE(stored().empty());

  // An empty text shows the form again with a note, keeping the contact typed.
  auto empty = fields;
  empty.emplace_back("contact", "13800000000");
  // A text of blanks and line breaks counts as empty.
  empty.emplace_back("content", "  \n ");
  auto again = client->Post("/kx/feedback", platform::http::encodeForm(empty), kFormType);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_NE(again->body.find("请先写下您的意见"), std::string::npos);
  EXPECT_NE(again->body.find("value=\"13800000000\""), std::string::npos);
  // The form shown again must carry the same signed fields in the same order, otherwise the
  // corrected text could not be sent from it.
  EXPECT_EQ(hiddenFields(again->body), fields);
  EXPECT_TRUE(stored().empty());

  // Writing takes a while: half an hour after the page opened the form still counts; two
  // hours after, it no longer does.
  env.clock().advanceBy(30 * 60);
  EXPECT_EQ(post(fields), 200);
  // 30 and 90 minutes add up to the two hours after which the form is refused.
  env.clock().advanceBy(90 * 60);
  EXPECT_EQ(post(fields), 403);
  EXPECT_EQ(stored().size(), 1u);

  // A new secret (the user signed in again elsewhere) voids the old form.
  auto fresh = hiddenFields(get(feedbackLink(uid, "SECRET-1"))->body);
  ASSERT_FALSE(fresh.empty());
  ASSERT_TRUE(server->database().execute("UPDATE accounts SET usecret = 'SECRET-2' WHERE uid = ?", {uid}));
  EXPECT_EQ(post(fresh), 403);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_P(MobilePagesTest, FeedbackOverTheStoredCapIsShownAgainToShorten) {
  const std::string contact = "13800000000";
  // The cap counts content and contact together, in bytes. The contact takes 11, so the content
  // gets the maximum less 11 and just fits; the extra "b" below is the first byte too many.
  const std::string atTheCap(server::RequestLimits().feedbackMaxBytes - contact.size(), 'a');
  auto res = submit(feedbackLink(), atTheCap, contact);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].content.size(), atTheCap.size());

  res = submit(feedbackLink(), atTheCap + "b", contact);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_NE(res->body.find("反馈内容太长了"), std::string::npos);
  EXPECT_NE(res->body.find(atTheCap + "b</textarea>"), std::string::npos) << "what was typed stays to be shortened";
  EXPECT_EQ(stored().size(), 1u);
}

TEST_P(MobilePagesTest, ThePostSentAgainGetsTheSameThanksAndIsStoredOnce) {
  auto fields = hiddenFields(get(feedbackLink())->body);
  fields.emplace_back("content", "一条意见");
  // The encoded form is kept and posted twice, byte for byte, like a reload or a second tap on the
  // button.
  const std::string form = platform::http::encodeForm(fields);
  auto first = client->Post("/kx/feedback", form, kFormType);
  auto again = client->Post("/kx/feedback", form, kFormType);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, first->body);
  EXPECT_EQ(stored().size(), 1u);
  // Another text from the same page is feedback of its own.
  fields.back().second = "还有一条";
  EXPECT_EQ(client->Post("/kx/feedback", platform::http::encodeForm(fields), kFormType)->status, 200);
  EXPECT_EQ(stored().size(), 2u);
}

TEST_P(MobilePagesTest, FeedbackStopsAtTheLimitsOfItsLinkItsAccountAndItsAddress) {
  // The server is stopped, given its settings file and started again, so that it runs with these
  // small limits.
  server->stop();
  Json settings = Json::object();
  settings["limits"] = *parseJson(R"({"feedbackPerLink": {"count": 2, "seconds": 3600},
                                      "feedbackPerAccount": {"count": 3, "seconds": 86400},
                                      "feedbackPerClient": {"count": 2, "seconds": 86400}})");
  writeFile(env.root() / "server" / "settings.json", settings.dump());
  startServer();
  const std::string uid = addAccount("page@example.com", "SECRET-1");
  // Each link signed a second after the one before, so no two are alike.
  auto link = [&](bool signedIn) {
    env.clock().advanceBy(1);
    return signedIn ? feedbackLink(uid, "SECRET-1") : feedbackLink();
  };
  const std::string mine = link(true), mineLater = link(true), mineLast = link(true);
  const std::string visitor = link(false), visitorLater = link(false), visitorLast = link(false);
  // The links are held by reference, so the six strings above must outlive the steps.
  struct Step {
    const std::string& link;
    const char* content;
    int status;
    const char* says;
  } steps[] = {
      {mine, "一", 200, "谢谢您的反馈"},
      {mine, "二", 200, "谢谢您的反馈"},
      {mine, "三", 429, "反馈提交得太频繁，请60分钟后再试"},  // the link's two
      {mineLater, "四", 200, "谢谢您的反馈"},
      {mineLast, "五", 429, "反馈提交得太频繁，请24小时后再试"},  // the account's three
      {visitor, "六", 200, "谢谢您的反馈"},
      {visitorLater, "七", 200, "谢谢您的反馈"},
      {visitorLast, "八", 429, "反馈提交得太频繁，请24小时后再试"},  // the address's two
  };
  // Refused posts do not count: if 三 did, 四 would be the account's fourth and be refused, yet it
  // passes as the third. The signed-in posts are not charged to the address either, since the
  // visitor still gets two through from the same one. The waits follow the windows: 3600 seconds
  // give 60 minutes and 86400 give 24 hours.
  for (const auto& s : steps) {
    auto res = submit(s.link, s.content);
    ASSERT_TRUE(res) << s.content;
    EXPECT_EQ(res->status, s.status) << s.content;
    EXPECT_NE(res->body.find(s.says), std::string::npos) << s.content << ": " << res->body;
  }
  std::string kept;
  for (const auto& entry : stored()) kept += entry.content;
  // The five accepted texts in order; the three answered with 429 left nothing behind.
  EXPECT_EQ(kept, "一二四六七");
}

// Every TEST_P above runs once for each engine, so the stores must behave alike on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, MobilePagesTest, allEngines(), engineName);

}  // namespace
}  // namespace tavemo::test
