// The food page as our web view lays it out: its blocks, server texts kept as text, message
// links that carry the advice, and a height that agrees with a full browser engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "foods/FoodPage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/testing/UIDriver.h"
#include "platform/ui/views/WebView.h"
#include "platform/ui/views/Window.h"
#include "protocol/UrlEscaping.h"
#include "tests/support/TestSupport.h"

namespace tavemo::test {
namespace {

namespace fs = std::filesystem;
using platform::ui::WebView;

// Fills every block of the page. The two advices matter to the tests below: each gives a section
// of its own and, when messages can be sent, a link of its own.
Json sampleFood() {
  return Json::parse(R"({
    "foodid": "1", "foodname": "菠菜",
    "advices": [
      {"color": "1", "tag": "宜", "title": "适合平和质", "description": "菠菜性凉，能养血润燥，平和质的人常吃有益。", "msgtag": "【宜】"},
      {"color": "2", "tag": "少", "title": "气虚质少吃", "description": "菠菜偏凉，气虚的人吃多了容易乏力，宜与姜同炒。", "msgtag": "【少】"}
    ],
    "choose": "以茎叶水灵、折断时清脆、根部切口不发黑的为好。",
    "avoid": "草酸较多，烹调前先焯水；肾结石患者少吃。",
    "nutrition": "含有膳食纤维、维生素C、胡萝卜素、叶酸以及钾、铁等矿物质，是常见的深色蔬菜。",
    "description": "菠菜原产波斯，在我国各地都有栽培，四季都能买到，冬春最为鲜嫩。"
  })");
}

// Puts a web view of 320 by 400 into a key window, so pages are laid out at a known width.
class FoodPageTest : public ::testing::Test {
 protected:
  FoodPageTest() {
    window->makeKeyAndVisible();
    window->addSubview(web);
  }
  // Runs the work still queued on the main loop while the members are alive, since a destructor's
  // body runs before its members are destroyed.
  ~FoodPageTest() override { platform::RunLoop::main().runUntilIdle(); }
  // The assertion ends only this helper. A test that calls it goes on after a failed load, with
  // the failure recorded.
  void load(const std::string& html) {
    web->loadHTMLString(html, "");
    ASSERT_TRUE(driver.perform(*web, "wait for load"));
  }
  // The script's answer comes back as text; std::stod throws if it does not begin with a number.
  double scrollHeight() { return std::stod(web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight;")); }

  // Members are built in this order and destroyed in reverse: the environment outlives the views,
  // and the window exists before the driver that is made from it.
  TestEnvironment env;
  std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
  platform::ui::UIDriver driver{window};
  std::shared_ptr<WebView> web = std::make_shared<WebView>(platform::ui::Rect{0, 0, 320, 400});
};

// Checks the markup alone, without a web view. Each case names fragments that must occur and
// fragments that must not, so a block without its data has to vanish together with its heading.
TEST(FoodPageMarkup, BlocksFollowTheItem) {
  struct Case {
    const char* name;
    Json item;
    bool sms;
    std::vector<const char*> present, absent;
  } cases[] = {
      {"advice colour 2", sampleFood(), true, {"<section class='flag2'>", "<section class='flag1'>", "kxscenesendmsg:"}, {}},
      {"no composer, no link", sampleFood(), false, {"<section class='flag1'>"}, {"kxscenesendmsg:", "发短信"}},
      {"avoid only",
       Json{{"foodid", "2"}, {"avoid", "忌生吃"}},
       true,
       {"<div class='moreinfo' >", "<span class='notice_red'>食用禁忌</span><article>忌生吃</article>"},
       {"height5", "选购指南", "营养说明", "基本信息", "<section class="}},
      {"empty choose left out", Json{{"choose", ""}, {"nutrition", "多"}}, true, {"营养说明"}, {"选购指南"}},
      {"nothing at all", Json::object(), true, {"<div class='recommendation'>"}, {"moreinfo", "height5"}},
  };
  for (const auto& c : cases) {
    std::string page = FoodPage::html(c.item, "菠菜", c.sms, "安和记");
    // Without a "<body>" tag find gives npos and substr throws, so a page that lost its body
    // cannot pass by having nothing to find.
    std::string html = page.substr(page.find("<body>"));  // the style sheet names every class
    for (const char* part : c.present) EXPECT_NE(html.find(part), std::string::npos) << c.name << ": " << part;
    for (const char* part : c.absent) EXPECT_EQ(html.find(part), std::string::npos) << c.name << ": " << part;
  }
}

TEST_F(FoodPageTest, ServerTextsShowAsTextAndLinksCarryTheWholeMessage) {
  Json item = sampleFood();
  // Mixes a single quote, double quotes, an ampersand and tags, the characters that could end an
  // attribute or start an element if they went into the page raw.
  const std::string tricky = "它's <b>粗体</b> & 'x' \"引号\" <script>alert(1)</script>";
  item["advices"][0]["description"] = tricky;
  item["description"] = tricky;
  load(FoodPage::html(item, "菠菜", true, "安和记"));

  std::string text = web->visibleText();
  // The tags are expected in the visible text. Had they been taken as markup, "<b>" would be gone
  // from it and only the word inside would remain.
  EXPECT_NE(text.find("它's <b>粗体</b> & 'x'"), std::string::npos) << text;
  auto links = web->links();
  // One link for each of the two advices; the checks below index the first, so the count must hold
  // before them.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].text, "发短信");
  ASSERT_TRUE(links[0].url.starts_with("kxscenesendmsg:")) << links[0].url;
  auto message = percentUnescape(links[0].url.substr(std::string("kxscenesendmsg:").size()));
  ASSERT_TRUE(message);
  // The message is the advice's msgtag, the food's name, a full-width colon, the description and
  // the sender's suffix. The tricky text has to survive both the attribute's quoting and the
  // percent escaping unchanged.
  EXPECT_EQ(*message, "【宜】菠菜：" + tricky + "-发自安和记");
  EXPECT_GT(links[0].frame.origin().x, 200) << "the button floats right";
}

// Lays the page out in headless Chromium and answers document.body.scrollHeight.
std::optional<double> chromiumHeight(const fs::path& dir, const std::string& html) {
  // The probe goes in before the last "</body>", so it runs once the content above it is parsed.
  // It leaves the height in an attribute of the root element, where the dumped document shows it.
  std::string withProbe = html;
  withProbe.insert(withProbe.rfind("</body>"),
                   "<script>document.documentElement.setAttribute('data-h', document.body.scrollHeight);</script>");
  writeFile(dir / "page.html", withProbe);
  // The window is 320 wide like the web view and the scale factor is 1, so both engines break
  // lines at the same width and count in the same pixels.
  std::string command = "chromium --headless --no-sandbox --disable-gpu --window-size=320,480 "
                        "--force-device-scale-factor=1 --dump-dom 'file://" +
                        (dir / "page.html").string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string dom;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) dom.append(buffer, n);
  pclose(pipe);
  std::smatch match;
  // The dump also contains the probe script, but there data-h is followed by a quote and a comma.
  // The pattern asks for an equals sign and a double quote, so it finds only the attribute that
  // was set.
  if (!std::regex_search(dom, match, std::regex("data-h=\"([0-9.]+)\""))) return std::nullopt;
  return std::stod(match[1]);
}

TEST_F(FoodPageTest, HeightAgreesWithChromiumWithinTenPercent) {
  // A machine without the browser skips the comparison. Once it is found, a missing height is a
  // failure and not a skip.
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  std::string html = FoodPage::html(sampleFood(), "菠菜", true, "安和记");
  load(html);
  double ours = scrollHeight();
  auto theirs = chromiumHeight(env.root(), html);
  ASSERT_TRUE(theirs) << "chromium gave no height";
  RecordProperty("ours", std::to_string(ours));
  RecordProperty("chromium", std::to_string(*theirs));
  EXPECT_GT(ours, 206);
  // The tolerance is relative to Chromium's height: if that is 1000, ours may lie from 900 to
  // 1100.
  EXPECT_NEAR(ours, *theirs, *theirs * 0.10) << "ours " << ours << ", chromium " << *theirs;
}

}  // namespace
}  // namespace tavemo::test
