// The server's pages in a real browser: headless Chromium, driven by a small script, opens
// them from signed links and submits the feedback form.

#include <filesystem>

#include "server/rules/FeedbackStore.h"
#include "tests/server/ChildProcess.h"
#include "tests/server/ServerFixture.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;

class BrowserPagesTest : public ServerFixture {
 protected:
  // The script's answer to `plan`; a failed test (and null) when it has none.
  Json browse(Json plan) {
    plan["profile"] = (env.root() / "chromium-profile").string();
    Child child = spawn({"/usr/bin/python3", TAVEMO_BROWSE_PAGES, jsonText(plan)});
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child.out)) > 0;) out.append(buffer, n);
    int status = waitFor(child);
    if (status != 0) {
      ADD_FAILURE() << "the browser script failed (exit " << status
                    << "); it needs chromium-driver and python3-selenium, which scripts/deps.sh installs";
      return Json();
    }
    auto answer = parseJson(out);
    if (!answer) ADD_FAILURE() << "not JSON: " << out;
    return answer ? *answer : Json();
  }
};

TEST_F(BrowserPagesTest, ChromiumOpensSignedPagesAndSubmitsFeedback) {
  if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed: the browser test is skipped";
  const std::string uid = addAccount("page@example.com", "SECRET-1");
  const std::string about = pageLink("/kx/about2", "tavemo.page.about", uid, "SECRET-1");
  std::string tampered = about;
  tampered.replace(tampered.find("sign=") + 5, 4, "0000");

  Json plan;
  plan["open"] = Json::array({about, pageLink("/kx/weibo", "tavemo.page.weibo"),
                              pageLink("/kx/friendlink", "tavemo.page.friendlink"), server->baseUrl() + "/kx/about2",
                              tampered});
  // Markup that would run if it were not escaped on the thank-you page.
  const std::string content = "<script>document.title='脚本运行了'</script>\n夜里总睡不踏实，能不能加些睡眠的建议？";
  plan["feedback"] = {{"url", pageLink("/kx/feedback", "tavemo.page.feedback", uid, "SECRET-1")},
                      {"content", content},
                      {"contact", "page@example.com"}};
  Json result = browse(plan);
  ASSERT_TRUE(result.is_object());

  const auto& pages = result["pages"];
  ASSERT_EQ(pages.size(), 5u);
  const char* headings[] = {"关于我们", "官方微博", "友情链接", "无法打开页面", "无法打开页面"};
  for (std::size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(stringForKey(pages[i], "heading"), headings[i]) << stringForKey(pages[i], "url");
  EXPECT_NE(stringForKey(pages[0], "text").find("V " + server->settings().currentVersion), std::string::npos);
  EXPECT_NE(stringForKey(pages[4], "text").find("签名验证失败"), std::string::npos);

  const Json& feedback = result["feedback"];
  EXPECT_EQ(stringForKey(feedback, "heading"), "谢谢您");
  EXPECT_EQ(stringForKey(feedback, "title"), "谢谢您");  // the quoted script did not run
  EXPECT_EQ(stringForKey(feedback, "quote"), content);
  auto stored = server::FeedbackStore(server->database()).all();
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ((*stored)[0].uid, uid);
  EXPECT_EQ((*stored)[0].content, content);
  EXPECT_EQ((*stored)[0].contact, "page@example.com");
}

}  // namespace
}  // namespace tavemo::test
