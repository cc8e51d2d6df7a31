// The server's feedback page, opened from a signed link in our own web view, filled in and
// sent by the driver: the feedback lands in the server's database with its account.

#include <gtest/gtest.h>

#include "net/HiRequest.h"
#include "net/Settings.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/views/WebView.h"
#include "server/LocalServer.h"
#include "server/rules/FeedbackStore.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;

class FeedbackWebPageTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    server::LocalServer::Options options;
    options.dataDir = env.root() / "server";
    server = std::make_unique<server::LocalServer>(options);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    auto root = std::make_shared<ViewController>();
    show(root);
    web = std::make_shared<WebView>(Rect{0, 64, 320, 416});
    root->view()->addSubview(web);
  }

  // The page's address as the More screen signs it: e-mail, an empty password, the user.
  std::string feedbackLink(const std::string& uid, const std::string& usecret) const {
    Settings settings;
    settings.requestEndpoint = settings.imageHost = settings.mobileHost = server->baseUrl();
    settings.appKey = server->settings().appKey;
    settings.appSecret = server->settings().appSecret;
    settings.deviceId = "TEST-DEVICE";
    HiRequest request(settings);
    request.setMethod("tavemo.page.feedback");
    request.setRequestUrl(server->baseUrl() + "/kx/feedback");
    request.setParameterForKey("email", "page@example.com");
    request.setParameterForKey("password", "");
    request.setUid(uid);
    request.setUsecret(usecret);
    request.makeURL();
    return request.url();
  }

  std::unique_ptr<server::LocalServer> server;
  std::shared_ptr<WebView> web;
};

TEST_F(FeedbackWebPageTest, TheDriverSendsTheFeedbackFormThroughOurWebView) {
  auto uid = server->database().insert("INSERT INTO accounts (email, usecret) VALUES (?, ?)",
                                       {"page@example.com", "SECRET-1"});
  ASSERT_TRUE(uid) << server->database().lastError();
  web->loadRequest(feedbackLink(std::to_string(*uid), "SECRET-1"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));

  auto content = std::dynamic_pointer_cast<TextView>(web->formField("content"));
  auto contact = web->formField("contact");
  ASSERT_TRUE(content && contact) << web->displayedText();
  const std::string feedback = "题目可以再多一些 & <script>alert(\"1\")</script> 😀";
  // The lower field first, while the keyboard is down; the page then scrolls it above the keyboard.
  ASSERT_TRUE(driver.perform(contact, "type", "me+1@example.com"));
  ASSERT_TRUE(driver.perform(content, "type", feedback));
  ASSERT_TRUE(driver.perform(*web, "tap button", "提交"));
  ASSERT_TRUE(driver.perform(*web, "wait for load"));
  EXPECT_TRUE(driver.showsText("谢谢您的反馈")) << web->displayedText();

  auto stored = server::FeedbackStore(server->database()).all();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ((*stored)[0].uid, std::to_string(*uid));
  EXPECT_EQ((*stored)[0].content, feedback);
  EXPECT_EQ((*stored)[0].contact, "me+1@example.com");
}

}  // namespace
}  // namespace tavemo
