#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/WebView.h"
#include "tests/platform/http/TestServer.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

class Events : public WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(WebView&, const std::string& url, WebViewNavigationType type) override {
    const char* kind = type == WebViewNavigationType::LinkClicked     ? "link "
                       : type == WebViewNavigationType::FormSubmitted ? "form "
                       : type == WebViewNavigationType::FormResubmitted ? "resubmit "
                                                                          : "load ";
    log.push_back(kind + url);
    if (type == WebViewNavigationType::FormSubmitted) return !refuseForms;
    return !refuseLinks || type != WebViewNavigationType::LinkClicked;
  }
  void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(WebView& webView) override {
    log.push_back("finish");
    heightAtFinish = webView.stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;");
  }
  void webViewDidFailLoadWithError(WebView&, const http::Error& error) override {
    log.push_back("fail");
    errors.push_back(error.kind);
  }
  std::vector<std::string> log;
  std::vector<http::Error::Kind> errors;
  std::string heightAtFinish;
  bool refuseLinks = false;
  bool refuseForms = false;
};

class URLHandler : public ApplicationDelegate {
 public:
  bool handleOpenURL(const std::optional<std::string>& url) override {
    urls.push_back(url.value_or(""));
    return true;
  }
  std::vector<std::string> urls;
};

// Line heights and margins are fixed and Chinese characters are one em wide, so the page's
// height does not depend on the face's Latin metrics.
constexpr const char* kFoodPage = R"page(<html><head><style>
body { margin: 10px; font-size: 15px; line-height: 20px; }
h2 { font-size: 16px; line-height: 24px; margin: 0 0 6px 0; }
p { margin: 0 0 10px 0; }
a.msg { float: right; font-size: 14px; line-height: 20px; padding: 0 6px; color: #fff;
        background-color: #888; border-radius: 4px; text-decoration: none; }
img { display: block; }
</style></head><body>
<h2><mark>宜</mark> 土豆<a class="msg" href="kxscenesendmsg:土豆：健脾和胃 益气-发自青禾集">发短信</a></h2>
<p>土豆健脾和胃，益气调中。</p>
<img src="pic.jpg"><img src="gone.png"><div style="height: 0; background-image: url(pic.jpg)"></div>
</body></html>)page";

class WebViewTest : public tavemo::test::ScreenTest {
 protected:
  void SetUp() override {
    Application::shared().setDelegate(handler);
    Application::shared().setURLSchemes({"kxscenesendmsg"});
    server.serve("/page/pic.jpg", tavemo::test::greenJpeg(40, 30), "image/jpeg");
    auto root = std::make_shared<ViewController>();
    show(root);
    web = std::make_shared<WebView>(Rect{0, 20, 320, 460});
    web->setDelegate(events);
    root->view()->addSubview(web);
  }

  std::string js(const std::string& script) const { return web->stringByEvaluatingJavaScriptFromString(script); }
  // What the page shows where the web view is on screen.
  std::string pageText() const { return driver.isVisible(*web) ? web->displayedText() : std::string(); }

  tavemo::test::TestServer server;
  std::shared_ptr<URLHandler> handler = std::make_shared<URLHandler>();
  std::shared_ptr<Events> events = std::make_shared<Events>();
  std::shared_ptr<WebView> web;
};

TEST_F(WebViewTest, LaysOutAPageWithItsPictureAndHandsTheLinkToTheApplication) {
  web->setFrame({0, 20, 320, 100});  // shorter than the page, which measures itself
  web->loadHTMLString(kFoodPage, server.url("/page/food.html"));
  EXPECT_TRUE(events->log.size() == 1 && events->log[0].starts_with("load "));  // asked, not started yet
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  ASSERT_EQ(events->log.size(), 3u);
  EXPECT_EQ(events->log[1], "start");
  EXPECT_EQ(events->log[2], "finish");
  EXPECT_EQ(server.hits("/page/pic.jpg"), 1);  // the picture and the background: one address, one fetch
  EXPECT_EQ(server.hits("/page/gone.png"), 1);  // not found: an empty picture, and the page still finishes
  // 10 + heading 24 + 6 + paragraph 20 + 10 + picture 30 + 10: the picture counted once it arrived.
  EXPECT_EQ(events->heightAtFinish, "110");
  EXPECT_EQ(js("document.body.offsetHeight"), "90");
  EXPECT_EQ(js("document.cookie"), "");

  const std::string text = pageText();
  EXPECT_NE(text.find("土豆健脾和胃，益气调中。"), std::string::npos) << text;
  EXPECT_NE(text.find("发短信"), std::string::npos) << text;
  EXPECT_TRUE(driver.showsText("益气调中"));

  // The floated button sits at the right end of its heading.
  auto links = web->links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_GT(links[0].frame.x, 200);
  EXPECT_LT(links[0].frame.maxX(), 311);

  EXPECT_FALSE(driver.perform(*web, "tap link", "打电话"));
  ASSERT_TRUE(driver.perform(*web, "tap link", "发短信"));
  // Escaped as a phone's web view hands it on: the receiver decodes the text.
  const std::string expected =
      "kxscenesendmsg:%E5%9C%9F%E8%B1%86%EF%BC%9A%E5%81%A5%E8%84%BE%E5%92%8C%E8%83%83%20%E7%9B%8A%E6%B0%94-"
      "%E5%8F%91%E8%87%AA%E9%9D%92%E7%A6%BE%E9%9B%86";
  EXPECT_EQ(handler->urls, std::vector<std::string>{expected});
  EXPECT_EQ(events->log.back(), "link " + expected);
  EXPECT_FALSE(web->isLoading());  // another scheme does not replace the page
}

TEST_F(WebViewTest, ScrollHeightFollowsTheDocumentMode) {
  const std::string body = "<body style='margin: 8px 10px 20px; padding: 3px'>"
                           "<div style='height: 100px; margin: 5px 0'></div><div style='height: 100px; margin: 5px 0'></div>"
                           "</body>";
  struct Case {
    std::string page;
    double viewHeight;
    std::string scrollHeight, offsetHeight, documentHeight;
  };
  // As a browser measures them: without a doctype the whole document, margins included and
  // at least the viewport; with one the body's padding box.
  const Case cases[] = {
      {"<html>" + body + "</html>", 100, "249", "221", "249"},
      {"<html>" + body + "</html>", 460, "460", "221", "460"},
      {"<!DOCTYPE html><html>" + body + "</html>", 100, "221", "221", "249"},
      {"<!-- a note --> <!doctype html><html>" + body + "</html>", 460, "221", "221", "460"},
  };
  for (const auto& c : cases) {
    web->setFrame({0, 20, 320, c.viewHeight});
    web->loadHTMLString(c.page, "");
    ASSERT_TRUE(driver.perform(*web, "wait for load"));
    EXPECT_EQ(js("document.body.scrollHeight"), c.scrollHeight) << c.page << " at " << c.viewHeight;
    EXPECT_EQ(js(" document.body.offsetHeight ; "), c.offsetHeight) << c.page;
    EXPECT_EQ(js("document.documentElement.scrollHeight"), c.documentHeight) << c.page;
  }
}

TEST_F(WebViewTest, ClosingPunctuationNeverStartsALine) {
  // Twenty characters fill the 300-point line; the comma that follows takes the twentieth along.
  web->loadHTMLString("<body style='margin: 10px; font-size: 15px'>"
                      "<p>一二三四五六七八九十一二三四五六七八九十，一二三。<br>（新行）</p></body>",
                      "");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(pageText(), "一二三四五六七八九十一二三四五六七八九\n十，一二三。\n（新行）");
}

TEST_F(WebViewTest, LoadsAPageFromTheServerAndFollowsItsWebLinks) {
  server.serve("/page/index.html",
               "<html><head><title>关于 我们</title></head><body><h1>青禾</h1>"
               "<p><a href='next.html'>下一页</a> <a href='#top'>回到顶部</a></p></body></html>",
               "text/html; charset=utf-8");
  server.serve("/page/next.html", "<p>第二页</p>", "text/html");
  web->loadRequest(server.url("/page/index.html"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(events->log, (std::vector<std::string>{"load " + server.url("/page/index.html"), "start", "finish"}));
  EXPECT_EQ(js("document.title"), "关于 我们");
  EXPECT_NE(pageText().find("青禾"), std::string::npos);

  // A place in the same page goes nowhere.
  ASSERT_TRUE(driver.perform(*web, "tap link", "回到顶部"));
  EXPECT_EQ(events->log.size(), 3u);

  // A refused link changes nothing; an allowed one loads in the web view itself.
  events->refuseLinks = true;
  ASSERT_TRUE(driver.perform(*web, "tap link", "下一页"));
  EXPECT_FALSE(web->isLoading());
  events->refuseLinks = false;
  ASSERT_TRUE(driver.perform(*web, "tap link", "下一页"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(web->url(), server.url("/page/next.html"));
  EXPECT_EQ(pageText(), "第二页");
  EXPECT_EQ(events->log.back(), "finish");
  EXPECT_TRUE(handler->urls.empty());
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(WebViewTest, AFailedLoadReportsFailureAndKeepsThePage) {
  web->loadHTMLString("<p>旧的页面</p>", "");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  struct Case {
    std::string url;
    http::Error::Kind kind;
  };
  const Case cases[] = {
      {server.url("/cut"), http::Error::Kind::Network},
      // The web view reads nothing from the device's own files.
      {"file:///etc/hostname", http::Error::Kind::BadURL},
  };
  for (const auto& c : cases) {
    events->log.clear();
    events->errors.clear();
    web->loadRequest(c.url);
    ASSERT_TRUE(driver.perform(*web, "wait for load"));
    EXPECT_EQ(events->log, (std::vector<std::string>{"load " + c.url, "start", "fail"})) << c.url;
    EXPECT_EQ(events->errors, std::vector<http::Error::Kind>{c.kind}) << c.url;
    EXPECT_EQ(pageText(), "旧的页面");
  }
  // An error page from the server is still a page.
  events->log.clear();
  web->loadRequest(server.url("/page/missing.html"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(events->log.back(), "finish");
  EXPECT_EQ(pageText(), "Not Found");
}

TEST_F(WebViewTest, ANewLoadEndsTheRunningOneWithoutCallbacks) {
  server.serve("/page/slow.html", "<p>慢</p>", "text/html");
  web->loadRequest(server.url("/slow"));
  driver.settle();  // started, the answer held by the server
  web->loadHTMLString("<p>快</p>", "");
  server.openGate();
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(events->log, (std::vector<std::string>{"load " + server.url("/slow"), "start", "load about:blank", "start",
                                                   "finish"}));
  EXPECT_EQ(pageText(), "快");
}

TEST_F(WebViewTest, ScrollsItsPageAndLaysItOutAgainForANewWidth) {
  std::string page = "<body style='margin: 0; font-size: 15px; line-height: 20px'>";
  for (int i = 1; i <= 40; ++i) page += "<p style='margin: 0' id='p" + std::to_string(i) + "'>第" + std::to_string(i) + "段</p>";
  page += "<p style='margin: 0'>一二三四五六七八九十一二三四五六七八九十</p></body>";
  web->loadHTMLString(page, "");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(web->contentHeight(), 820);
  EXPECT_NE(pageText().find("第1段"), std::string::npos);
  EXPECT_EQ(pageText().find("第40段"), std::string::npos);

  ASSERT_TRUE(driver.drag(*web, {0, -400}, 1.0));
  driver.advance(1);
  EXPECT_GT(web->scrollView()->contentOffset().y, 300);
  EXPECT_NE(pageText().find("第40段"), std::string::npos);
  EXPECT_EQ(pageText().find("第1段\n"), std::string::npos);

  // Links to places in the page scroll there.
  web->loadHTMLString("<a href='#p12'>第十二段</a> <a href='#top'>顶部</a>" + page, "");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  ASSERT_TRUE(driver.perform(*web, "tap link", "第十二段"));
  EXPECT_EQ(web->scrollView()->contentOffset().y, 20 + 11 * 20);
  EXPECT_TRUE(pageText().starts_with("第12段")) << pageText();
  ASSERT_TRUE(driver.perform(*web, "tap link", "顶部"));
  EXPECT_EQ(web->scrollView()->contentOffset().y, 0);

  // Twenty characters take two lines at half the width.
  web->setFrame({0, 20, 160, 460});
  EXPECT_EQ(web->contentHeight(), 860);
}


using Fields = std::vector<std::pair<std::string, std::string>>;

TEST_F(WebViewTest, APostedFormSendsEveryFieldInDocumentOrderExactlyAsTyped) {
  server.serve("/page/form.html", R"(<html><body style="margin: 0">
<form method="POST" action="/submit#sent">
<input type="hidden" name="sig" value="a&amp;b=c+d 中">
<p><input type="text" name="contact" placeholder="联系方式"></p>
<p><input type="password" name="pw"></p>
<textarea name="content" rows="4"><b>原有</b></textarea>
<input type="text" name="off" value="不发送" disabled><input type="text" value="无名">
<p><input type="submit" name="go" value="提交反馈"> <button name="other" value="2">另一个</button></p>
</form><form action="/elsewhere"><input type="text" name="x" value="别的表单"></form>
</body></html>)", "text/html; charset=utf-8");
  web->loadRequest(server.url("/page/form.html"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));

  auto contact = web->formField("contact");
  auto pw = web->formField("pw");
  auto content = web->formField("content");
  ASSERT_TRUE(contact && pw && content);
  EXPECT_FALSE(web->formField("sig"));  // hidden: nothing to type into
  EXPECT_TRUE(std::dynamic_pointer_cast<TextView>(content));
  EXPECT_EQ(content->text(), "<b>原有</b>");  // a text area's markup is its text
  EXPECT_TRUE(driver.hasText("联系方式"));     // the placeholder shows in the empty field
  EXPECT_TRUE(driver.showsText("提交反馈"));   // and the button's label in the page

  const std::string typed = "张三 & <script>alert(\"x\")</script> 'q' 😀";
  ASSERT_TRUE(driver.perform(contact, "type", typed));
  ASSERT_TRUE(driver.perform(pw, "type", "p@ss 1"));
  EXPECT_EQ(pw->displayedText(), "●●●●●●");
  ASSERT_TRUE(driver.perform(content, "clear"));
  ASSERT_TRUE(driver.perform(content, "type", "中文&=+%20"));
  ASSERT_TRUE(driver.pressReturn());  // a new line in a text area, not a submission
  std::string longText;
  for (int i = 0; i < 2500; ++i) longText += "字a&=";  // 10,000 characters
  ASSERT_TRUE(driver.typeText("第二行 😀" + longText));
  EXPECT_TRUE(server.submissions().empty());

  // The answer may already have come while the tap settled, so what follows "start" varies.
  std::size_t before = events->log.size();
  ASSERT_TRUE(driver.perform(*web, "tap button", "提交反馈"));
  ASSERT_GE(events->log.size(), before + 2);
  EXPECT_EQ(events->log[before], "form " + server.url("/submit"));
  EXPECT_EQ(events->log[before + 1], "start");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  auto sent = server.submissions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_TRUE(sent[0].contentType.starts_with("application/x-www-form-urlencoded")) << sent[0].contentType;
  EXPECT_EQ(tavemo::test::TestServer::decodeForm(sent[0].form),
            (Fields{{"sig", "a&b=c+d 中"}, {"contact", typed}, {"pw", "p@ss 1"}, {"content", "中文&=+%20\n第二行 😀" + longText},
                    {"go", "提交反馈"}}));
  // Encoded as UTF-8 bytes; "+" and "%" escaped, so they arrive as typed.
  EXPECT_NE(sent[0].form.find("sig=a%26b%3Dc%2Bd%20%E4%B8%AD&"), std::string::npos) << sent[0].form;
  EXPECT_NE(sent[0].form.find("%F0%9F%98%80"), std::string::npos);
  EXPECT_EQ(pageText(), "已收到");
  EXPECT_EQ(web->url(), server.url("/submit"));

  // Reloading the answer posts the same fields again, and says so to the delegate.
  events->log.clear();
  web->reload();
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(events->log.front(), "resubmit " + server.url("/submit"));
  sent = server.submissions();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].form, sent[0].form);
}

TEST_F(WebViewTest, AGetFormSendsItsFieldsAsTheQueryAndTheReturnKeySubmitsIt) {
  const std::string page = "<form action='/submit?old=1'><input name='q' value='预设'>"
                           "<input type='hidden' name='h' value='1'></form>";
  web->loadHTMLString(page, server.url("/page/search.html"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  const std::string typed = " 青禾 a+b&c=d 😀";
  auto q = web->formField("q");
  ASSERT_TRUE(q);
  ASSERT_TRUE(driver.perform(q, "type", typed));

  // Refused by the delegate: nothing is sent and the page stays.
  events->refuseForms = true;
  ASSERT_TRUE(driver.pressReturn());
  EXPECT_FALSE(web->isLoading());
  EXPECT_EQ(web->url(), server.url("/page/search.html"));

  events->refuseForms = false;
  ASSERT_TRUE(driver.perform(q, "tap"));  // the field again in focus
  std::size_t before = events->log.size();
  ASSERT_TRUE(driver.pressReturn());
  const std::string expected = server.url("/submit?") + platform::http::encodeForm({{"q", "预设" + typed}, {"h", "1"}});
  ASSERT_GE(events->log.size(), before + 2);
  EXPECT_EQ(events->log[before], "form " + expected);  // the action's own query is replaced
  EXPECT_EQ(events->log[before + 1], "start");
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  auto sent = server.submissions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(tavemo::test::TestServer::decodeForm(sent[0].form), (Fields{{"q", "预设" + typed}, {"h", "1"}}));
  EXPECT_EQ(web->url(), expected);
}

TEST_F(WebViewTest, TheAnswerToAFormIsWhereItsRedirectLed) {
  server.serve("/page/thanks.html", "<p>谢谢 <a href='next.html'>继续</a></p>", "text/html; charset=utf-8");
  web->loadHTMLString("<form method='post' action='/submit-then-page'><button>发送</button></form>", server.url("/"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_FALSE(driver.perform(*web, "tap button", "不存在"));
  ASSERT_TRUE(driver.perform(*web, "tap button", "发送"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  ASSERT_EQ(server.submissions().size(), 1u);
  EXPECT_EQ(server.submissions()[0].form, "");  // a button without a name sends nothing of itself
  EXPECT_EQ(web->url(), server.url("/page/thanks.html"));
  ASSERT_EQ(web->links().size(), 1u);
  EXPECT_EQ(web->links()[0].url, server.url("/page/next.html"));
}

TEST_F(WebViewTest, PicturesTakeTheirSizeFromAttributesAndABrokenOneStaysEmpty) {
  server.serve("/page/page.html", "<p>不是图片</p>", "text/html");
  web->loadHTMLString("<body style='margin: 0'>"
                      "<img style='display: block' src='" + server.url("/page/pic.jpg") + "' width='80' height='60'>"
                      "<img style='display: block' src='page.html' width='20' height='20'>"
                      "<img style='display: block' src='/page/missing.png'>"
                      "<img style='display: block' src='pic.jpg'></body>",
                      server.url("/page/index.html"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_EQ(events->log.back(), "finish");
  EXPECT_EQ(server.hits("/page/pic.jpg"), 1);  // absolute and relative: one address, one fetch
  EXPECT_EQ(server.hits("/page/page.html"), 1);
  EXPECT_EQ(server.hits("/page/missing.png"), 1);
  // 60 as its attributes say, 20 for the page that is no picture, 0 for the missing one and
  // 30 for the picture at its own size.
  EXPECT_EQ(web->contentHeight(), 60 + 20 + 0 + 30);
}

}  // namespace
}  // namespace platform::ui
