/*
 * Checks what a reader sees and can do in an opened scene: paging, headers, catalogue, pictures,
 * votes, hiding bars, goods lists and message links. A typical test opens a document through the
 * fixture, acts through the driver, moves the manual clock past the animations, and then reads the
 * controllers' state. Work that depends on the server is awaited with waitFor, because its answer
 * comes from a real loopback request and not from the clock. Exact frames follow from a screen 320
 * wide, and the votes build on the server's prepared counts and answers.
 */
#include <gtest/gtest.h>

#include <limits>

#include "foods/SupermarketCell.h"
#include "more/GifView.h"
#include "more/ToastNoticeView.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageComposeViewController.h"
#include "scenes/PageViewController.h"
#include "scenes/SceneContentCells.h"
#include "scenes/SceneListViewController.h"
#include "shopping/Todo.h"
#include "tests/scenes/ScenePagesFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using platform::geometry::Rect;
using platform::geometry::Size;

// Three content pages with a header picture each, a catalogue on the first, and a second group.
const char* kGuide = R"({
  "sceneId": "s1", "sceneTitle": "四季养生", "rootGroupNum": "1", "needPageController": true, "needPaging": "Y",
  "groups": {"1": ["p1", "p2", "p3"], "2": ["p4", "p5"]},
  "pages": {
    "p1": {"pageID": "p1", "pageType": 1, "isNavigationBarHidden": false,
           "headerImages": {"imgs": ["sence_header.png"], "height": 44},
           "ilike": {"isShow": true, "x": 20, "y": 300, "title": "喜欢"},
           "contents": [
             {"contentType": 301, "content": "春季", "subContent": "养肝", "targetGroupNum": "2", "targetGroupTitle": "春季养生"},
             {"contentType": 301, "content": "夏季", "subContent": "养心", "targetGroupNum": "2", "targetGroupTitle": "夏季"},
             {"contentType": 101, "content": "四季各有所养。"},
             {"contentType": 301, "content": "秋季", "subContent": "养肺", "targetGroupNum": "2"},
             {"contentType": 301, "content": "冬季", "image": "sence_header.png", "targetGroupNum": "2"},
             {"contentType": 10001, "image": "sence_header.png", "imageWidth": 320, "imageHeight": 600}]},
    "p2": {"pageID": "p2", "pageType": 1, "headerImages": {"imgs": ["sence_header.png"], "height": 44},
           "contents": [{"contentType": 1, "content": "第二页"},
                        {"contentType": 10001, "image": "sence_header.png", "imageWidth": 320, "imageHeight": 600}]},
    "p3": {"pageID": "p3", "pageType": 1, "headerImages": {"imgs": ["sence_header.png"], "height": 44},
           "contents": [{"contentType": 1, "content": "第三页"}]},
    "p4": {"pageID": "p4", "pageType": 1, "contents": [{"contentType": 1, "content": "春季第一页"}]},
    "p5": {"pageID": "p5", "pageType": 1, "contents": []}
  }})";

TEST_F(ScenePagesTest, AOnePageGroupShowsNoStartButtonAndNoDots) {
  open(R"({"sceneId": "one", "sceneTitle": "单页", "rootGroupNum": "g", "groups": {"g": ["only"]},
           "pages": {"only": {"pageID": "only", "pageType": 1, "contents": [{"contentType": 1, "content": "只有一页"}]}}})");
  // The whole list is compared, so a second question to the data source during opening would fail
  // here as well.
  EXPECT_EQ(source->asked, std::vector<std::string>{"one"});
  auto g = group();
  EXPECT_EQ(g->pageCount(), 1);
  EXPECT_FALSE(driver.isVisible(*g->sceneStart()));
  EXPECT_FALSE(driver.isVisible(*g->pageControl()));
  EXPECT_EQ(g->titleLabel()->text(), "单页");
  EXPECT_TRUE(driver.showsText("只有一页"));
  auto events = platform::Analytics::shared().events("ENTER_SCENES_one");
  // Exactly one entry: building and showing the pages must not report the scene again.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].parameters.at("sceneID"), "one");
  // The first screen has a close button and no back button.
  EXPECT_TRUE(driver.viewWithTag(SceneViewController::kCloseButtonTag));
  EXPECT_FALSE(driver.viewWithTag(SceneViewController::kBackButtonTag));
}

TEST_F(ScenePagesTest, ScrollingToTheSecondPageLoadsTheHeaderOfTheThirdAndHidesTheStartButton) {
  open(kGuide);
  auto g = group();
  ASSERT_EQ(g->pageCount(), 3);
  EXPECT_TRUE(driver.isVisible(*g->sceneStart()));
  EXPECT_TRUE(driver.isVisible(*g->pageControl()));
  EXPECT_TRUE(g->scrollView()->isPagingEnabled());
  EXPECT_TRUE(pageAt<PageViewController>(*g, 0)->pageHeaderImageView()->image()) << "the first page's header";
  // Only the neighbourhood of the shown page is loaded: on page 0 the header of page 2 still has
  // no picture, and the scroll to page 1 below brings it.
  EXPECT_FALSE(pageAt<PageViewController>(*g, 2)->pageHeaderImageView()->image());

  ASSERT_TRUE(driver.perform(g->scrollView(), "scroll to", "320,0"));
  EXPECT_EQ(g->pageControl()->currentPage(), 1);
  EXPECT_TRUE(pageAt<PageViewController>(*g, 1)->pageHeaderImageView()->image());
  EXPECT_TRUE(pageAt<PageViewController>(*g, 2)->pageHeaderImageView()->image());
  // The 44 comes from "height" in the document's headerImages, not from the picture.
  EXPECT_EQ(pageAt<PageViewController>(*g, 2)->pageContentsTableView()->tableHeaderView()->frame().height, 44);
  // The button stays in place and is faded by its alpha, so the exact 0 holds only once the fade
  // has run its time.
  driver.advance(0.3);
  EXPECT_EQ(g->sceneStart()->alpha(), 0);

  ASSERT_TRUE(driver.perform(g->scrollView(), "scroll to", "0,0"));
  driver.advance(0.3);
  EXPECT_EQ(g->sceneStart()->alpha(), 1);
  ASSERT_TRUE(driver.tap(g->sceneStart()));
  // The start button moves one page on, from offset 0 to 320.
  EXPECT_EQ(g->scrollView()->contentOffset().x, 320);
}

// The panel's subviews run from back to front: picture, frame, footer, mask. A part the document
// does not ask for is left out, so the later ones move down an index; the dark page has its footer
// at 1.
TEST_F(ScenePagesTest, TheHeaderBlockStacksPictureFrameFooterAndMask) {
  open(R"({"sceneId": "h", "rootGroupNum": "1", "groups": {"1": ["light", "dark"]}, "pages": {
    "light": {"pageID": "light", "pageType": 1, "contents": [],
              "headerImages": {"imgs": ["sence_header.png", "0.png"], "height": 180, "footerStyle": 1, "borderStyle": 1,
                               "mask": "scene_tour_walk.png"}},
    "dark": {"pageID": "dark", "pageType": 1, "contents": [],
             "headerImages": {"imgs": ["sence_header.png"], "height": 120, "footerStyle": 7, "borderStyle": 2}}}})");
  auto light = pageAt<PageViewController>(*group(), 0);
  const auto& panel = light->pageHeaderPanelView();
  EXPECT_EQ(light->pageContentsTableView()->tableHeaderView(), panel);
  EXPECT_EQ(panel->frame(), (Rect{0, 0, 320, 180}));
  ASSERT_EQ(panel->subviews().size(), 4u);
  // The document lists two pictures, and only the first one is shown.
  EXPECT_EQ(light->pageHeaderImageView()->image()->name(), "sence_header.png") << "the first header picture";
  auto picture = [&](const PageViewController& page, std::size_t i) {
    return std::dynamic_pointer_cast<ImageView>(page.pageHeaderPanelView()->subviews().at(i));
  };
  EXPECT_EQ(picture(*light, 1)->frame(), (Rect{0, 0, 320, 180}));
  EXPECT_EQ(picture(*light, 1)->image()->leftCapWidth(), 30) << "the stretchable frame";
  EXPECT_EQ(picture(*light, 2)->image()->name(), "pic_footer_light.png");
  // The footer is 45 high and sits on the lower edge: 180 - 45 = 135 here, and 120 - 45 = 75 on
  // the dark page.
  EXPECT_EQ(picture(*light, 2)->frame(), (Rect{0, 135, 320, 45}));
  EXPECT_EQ(picture(*light, 3)->image()->name(), "scene_tour_walk.png") << "the mask on top";

  ASSERT_TRUE(driver.perform(group()->scrollView(), "scroll to", "320,0"));
  auto dark = pageAt<PageViewController>(*group(), 1);
  ASSERT_EQ(dark->pageHeaderPanelView()->subviews().size(), 2u) << "no frame for border style 2";
  // Footer style 1 gave the light picture above; style 7 gives the dark one.
  EXPECT_EQ(picture(*dark, 1)->image()->name(), "pic_footer_dark.png");
  EXPECT_EQ(picture(*dark, 1)->frame(), (Rect{0, 75, 320, 45}));
  // Paging can ask for the same header more than once, so a repeated call has to leave the panel
  // as it is.
  dark->loadPageHeaderImages();
  EXPECT_EQ(dark->pageHeaderPanelView()->subviews().size(), 2u) << "built once";
}

// A jump from page 0 to page 2 passes page 1 on the way. While the scroll begun by the dot is
// running, pageControlBeingUsed is set and the dots must stay on 2.
TEST_F(ScenePagesTest, ADotTapScrollsToItsPageAndTheDotsDoNotJumpBack) {
  open(kGuide);
  auto g = group();
  ASSERT_TRUE(driver.perform(g->pageControl(), "choose", "2"));
  EXPECT_TRUE(g->pageControlBeingUsed());
  EXPECT_EQ(g->scrollView()->contentOffset().x, 640);
  // The steps add up to 0.4, by which time the scroll is over and the flag is down again. The
  // first step of 0 looks at the state before the clock has moved.
  for (double step : {0.0, 0.1, 0.1, 0.2}) {
    driver.advance(step);
    EXPECT_EQ(g->pageControl()->currentPage(), 2) << "after " << step;
  }
  EXPECT_FALSE(g->pageControlBeingUsed());
  EXPECT_TRUE(pageAt<PageViewController>(*g, 2)->pageHeaderImageView()->image());
}

TEST_F(ScenePagesTest, CatalogueEntriesWearTheirBackgroundsAndOpenTheirGroup) {
  open(kGuide);
  auto page = pageAt<PageViewController>(*group(), 0);
  auto table = page->pageContentsTableView();
  // Uses EXPECT because a lambda that returns a value cannot hold an ASSERT. The row is printed to
  // tell which entry was of the wrong kind.
  auto entry = [&](int row) {
    auto cell = std::dynamic_pointer_cast<ContentsIndexCell>(table->cellForRowAtIndexPath({0, row}));
    EXPECT_TRUE(cell) << row;
    return cell;
  };
  // First row, second entry, the first after a paragraph, the next one.
  EXPECT_EQ(entry(0)->backgroundName(), "catelog_cell_bg_normal.png");
  EXPECT_EQ(entry(1)->backgroundName(), "catelog_cell_bg_normal.png");
  EXPECT_EQ(entry(3)->backgroundName(), "catelog_first_cell_bg_normal.png");
  EXPECT_EQ(entry(4)->backgroundName(), "catelog_cell_bg_normal.png");
  EXPECT_EQ(entry(0)->contentText()->frame().x, 20);
  // The picture moves the text 30 to the right, from 20 to 50.
  EXPECT_EQ(entry(4)->contentText()->frame().x, 50) << "an entry with a picture";
  EXPECT_TRUE(entry(4)->picture()->image());
  // The table takes its row height from the content's own size, so the two must agree.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height, page->page()->contents[0]->getSize().height);

  ASSERT_TRUE(driver.tapRow(*table, {0, 0}));
  driver.advance(1);
  auto pushed = std::dynamic_pointer_cast<SceneGroupController>(container->topViewController());
  ASSERT_TRUE(pushed);
  EXPECT_NE(pushed, group());
  // The title is the entry's targetGroupTitle and the pages are those of group "2", in the order
  // of the document.
  EXPECT_EQ(pushed->title(), "春季养生");
  EXPECT_EQ(pushed->pages(), (std::vector<std::string>{"p4", "p5"}));
  EXPECT_TRUE(pushed->needPageController());
  EXPECT_TRUE(driver.showsText("春季第一页"));

  // Back returns to the first group.
  ASSERT_TRUE(driver.tap(driver.viewWithTag(SceneViewController::kBackButtonTag)));
  driver.advance(1);
  EXPECT_EQ(container->topViewController(), group());
  // Back only pops inside the container; the scene itself stays presented over base.
  EXPECT_EQ(base->presentedViewController(), container);

  // Close on a pushed group closes the whole scene.
  ASSERT_TRUE(driver.tapRow(*table, {0, 1}));
  driver.advance(1);
  ASSERT_NE(container->topViewController(), group());
  ASSERT_TRUE(driver.tap(driver.viewWithTag(SceneViewController::kCloseButtonTag)));
  driver.advance(1);
  EXPECT_EQ(base->presentedViewController(), nullptr);
  // Leaving the scene also has to give the status bar its style back.
  EXPECT_EQ(Application::shared().statusBarStyle(), StatusBarStyle::BlackOpaque);
}

// The three rows cover a large picture, a missing one with a stated size, and a small one. Width
// 640 itself is already halved: 640x400 becomes 320x200, while 200x100 stays as it is.
TEST_F(ScenePagesTest, FetchedPicturesAreHalvedAboveSixHundredFortyAndAMissingOneKeepsItsPlaceholder) {
  server.servePicture("wide.png", greenPng(640, 400));
  server.servePicture("small.png", greenPng(200, 100));
  open(R"({"sceneId": "pics", "rootGroupNum": "1", "groups": {"1": ["p"]},
           "pages": {"p": {"pageID": "p", "pageType": 1, "contents": [
             {"contentType": 10001, "image": "{server}/pic/wide.png"},
             {"contentType": 10001, "image": "{server}/pic/gone.png", "imageWidth": 100, "imageHeight": 50},
             {"contentType": 10001, "image": "{server}/pic/small.png"}]}}})");
  auto page = pageAt<PageViewController>(*group(), 0);
  auto table = page->pageContentsTableView();
  // Fetches the view from the page on every call, so each check sees the cell that currently
  // belongs to the row.
  auto view = [&](int row) {
    return std::dynamic_pointer_cast<ContentsImageCell>(page->contentImages().at(row))->contentImage();
  };
  ASSERT_EQ(page->contentImages().size(), 3u);
  // Pictures are centred across 320: (320 - 100) / 2 = 110 here, and (320 - 200) / 2 = 60 for the
  // small one below.
  EXPECT_EQ(view(1)->frame(), (Rect{110, 0, 100, 50})) << "the placeholder of a sized picture";
  // Waits for loading to end and not for an image, since the missing picture shows a placeholder
  // all along and would look finished too early.
  ASSERT_TRUE(waitFor([&] { return !view(0)->isLoading() && !view(1)->isLoading() && !view(2)->isLoading(); }));

  EXPECT_EQ(view(0)->frame(), (Rect{0, 0, 320, 200}));
  // The document gives no size for this picture, so the row can reach 200 only after the fetched
  // picture has been measured and the row laid out again.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height, 200);
  EXPECT_EQ(view(2)->frame(), (Rect{60, 0, 200, 100})) << "below 640 the picture keeps its size";
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).height, 100);
  ASSERT_TRUE(view(1)->image());
  EXPECT_EQ(view(1)->image()->size(), (Size{100, 50})) << "a 404 keeps the placeholder";
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height, 50);
  // The fetched picture is kept as the content's cache copy.
  EXPECT_TRUE(std::filesystem::exists(env.folders().caches / "sceneImages" / "pics" / "wide.png"));
}

TEST_F(ScenePagesTest, AFetchedFourFrameGifPlaysFramesOneTwoThreeZero) {
  server.servePicture("anim.gif", gif::solidFramesGif(40, 20, 4));
  open(R"({"sceneId": "gif", "rootGroupNum": "1", "groups": {"1": ["p"]},
           "pages": {"p": {"pageID": "p", "pageType": 1, "contents": [
             {"contentType": 10001, "image": "{server}/pic/anim.gif"}]}}})");
  auto page = pageAt<PageViewController>(*group(), 0);
  auto view = std::dynamic_pointer_cast<ContentsImageCell>(page->contentImages().at(0))->contentImage();
  // The animation is a subview laid over the picture view, so its arrival marks the end of the
  // fetch.
  ASSERT_TRUE(waitFor([&] { return !view->subviews().empty(); }));
  auto gifView = std::dynamic_pointer_cast<GifView>(view->subviews().back());
  ASSERT_TRUE(gifView);
  // The picture view is centred at (320 - 40) / 2 = 140; the animation is placed in that view's
  // own coordinates and starts at 0.
  EXPECT_EQ(view->frame(), (Rect{140, 0, 40, 20}));
  EXPECT_EQ(gifView->frame(), (Rect{0, 0, 40, 20}));
  ASSERT_EQ(gifView->count(), 4u);
  // The index already stands at 1 when first read. Each interval then moves it on by one, and
  // after 3 it wraps round to 0.
  std::vector<std::size_t> shown{gifView->index()};
  for (int i = 0; i < 3; ++i) {
    driver.advance(GifView::kFrameInterval);
    shown.push_back(gifView->index());
  }
  EXPECT_EQ(shown, (std::vector<std::size_t>{1, 2, 3, 0}));
}

class ScenePageVoteTest : public ScenePagesTest {
 protected:
  std::shared_ptr<PageViewController> firstPage() { return pageAt<PageViewController>(*group(), 0); }
  // Written out in full instead of being asked from the page. Votes are remembered under this key,
  // so a change of its wording would forget the stored ones, and the tests should notice that.
  std::string votedKey() const { return "用户42喜欢了指南s1的第p1页"; }
};

TEST_F(ScenePageVoteTest, AVotedPageShowsTheGroupedCountOnADisabledButton) {
  // Set before open, because the page looks for the remembered vote while it is being opened.
  platform::UserDefaults::standard()->setBool(true, votedKey());
  server.setCount("s1/p1", 1234);
  open(kGuide);
  auto page = firstPage();
  EXPECT_EQ(page->votedKey(), votedKey());
  ASSERT_TRUE(waitFor([&] { return page->voteBG()->isHighlighted(); }));
  driver.advance(1);
  // The last field is empty because no vote was sent; the space before it comes from how the
  // server joins the fields.
  EXPECT_EQ(server.requests(), std::vector<std::string>{"42 s1/p1 "}) << "asked without a vote";
  EXPECT_FALSE(page->voteButton()->isEnabled());
  EXPECT_EQ(page->voteButton()->currentTitle(), "1,234");
  EXPECT_TRUE(driver.isVisible(*page->votePanel()));
  EXPECT_EQ(page->votePanel()->frame().x, 20);
  // The position comes from x and y of the document's "ilike" entry.
  EXPECT_EQ(page->votePanel()->frame().y, 300);
}

TEST_F(ScenePageVoteTest, AVoteIsSentRememberedAndCounted) {
  // One vote turns 999 into 1000, which shows both that the server's new count is displayed and
  // that the thousands are grouped.
  server.setCount("s1/p1", 999);
  open(kGuide);
  auto page = firstPage();
  EXPECT_TRUE(page->voteButton()->isEnabled());
  EXPECT_EQ(page->voteButton()->currentTitle(), "喜欢");
  EXPECT_TRUE(server.requests().empty()) << "nothing asked before a vote";
  ASSERT_TRUE(driver.tap(page->voteButton()));
  // Checked before waiting for the answer: the vote is remembered as soon as the button is tapped.
  EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey(votedKey()));
  ASSERT_TRUE(waitFor([&] { return page->voteBG()->isHighlighted(); }));
  driver.advance(1);
  EXPECT_EQ(server.requests(), std::vector<std::string>{"42 s1/p1 doVote"});
  EXPECT_EQ(page->voteButton()->currentTitle(), "1,000");
  EXPECT_FALSE(page->voteButton()->isEnabled());
  EXPECT_EQ(PageViewController::groupedCount(1234567), "1,234,567");
  // Fewer than four digits take no separator.
  EXPECT_EQ(PageViewController::groupedCount(12), "12");
}

// Values outside the range of long long stop at its ends, and a number sent as text loses its
// fraction: "12345.9" becomes 12345 and shows as 12,345.
TEST_F(ScenePageVoteTest, CountsBeyondAWholeNumberShowTheLargestAndTheLowestKeepsItsDigits) {
  open(kGuide);
  auto page = firstPage();
  for (const auto& [count, shown] : std::vector<std::pair<std::string, std::string>>{
           {"1e300", "9,223,372,036,854,775,807"}, {"-1e300", "-9,223,372,036,854,775,808"}, {"\"12345.9\"", "12,345"}}) {
    // The count is put into the body as it stands, so the text case has to bring its own quotes.
    server.setAnswer(R"({"status":"success","data":{"count":)" + count + "}}");
    // The highlight is the sign that an answer has arrived. Left on from the round before, it
    // would end the next wait before the new count came.
    page->voteBG()->setHighlighted(false);
    page->getNewILikeCount(false);
    ASSERT_TRUE(waitFor([&] { return page->voteBG()->isHighlighted(); })) << count;
    driver.advance(1);
    EXPECT_EQ(page->voteButton()->titleForState(ControlStateDisabled), shown) << count;
  }
  // The lowest value has no positive counterpart in long long, so it cannot simply be negated
  // before its digits are grouped. The minus sign stays outside the grouping.
  EXPECT_EQ(PageViewController::groupedCount(std::numeric_limits<long long>::min()), "-9,223,372,036,854,775,808");
}

// Two kinds of trouble: an answer with a "failure" status speaks to the user through an alert,
// while an HTTP error only goes to Analytics. Neither may highlight the panel.
TEST_F(ScenePageVoteTest, AFailureAnswerShowsItsMessageAndABrokenAnswerIsOnlyReported) {
  server.setFailure("投票暂停");
  open(kGuide);
  auto page = firstPage();
  ASSERT_TRUE(driver.tap(page->voteButton()));
  ASSERT_TRUE(waitFor([&] { return driver.currentAlert() != nullptr; }));
  EXPECT_EQ(driver.currentAlert()->title(), "投票暂停");
  EXPECT_FALSE(page->voteBG()->isHighlighted());
  // Closed here so that the check for no alert at the end speaks of the second request alone.
  ASSERT_TRUE(driver.tapAlertButton("知道了"));

  server.setFailure("");
  server.setStatus(500);
  page->getNewILikeCount(true);
  // Nothing on the screen changes after the HTTP error, so the reported error is the only thing to
  // wait for.
  ASSERT_TRUE(waitFor([&] { return !platform::Analytics::shared().errors("-2002").empty(); }));
  EXPECT_EQ(platform::Analytics::shared().errors("-2002")[0].message, "PageViewController requestFailed");
  EXPECT_FALSE(page->voteBG()->isHighlighted());
  EXPECT_EQ(page->voteButton()->titleForState(ControlStateDisabled), "喜欢") << "the panel stays as it was";
  EXPECT_EQ(driver.currentAlert(), nullptr);
}

TEST_F(ScenePagesTest, TheBarsHideOnDragOnlyForPagesThatAskAndATapBringsThemBack) {
  open(kGuide);
  auto g = group();
  auto bar = container->navigationBar();
  // The first page keeps its bars while its rows are dragged.
  ASSERT_TRUE(driver.drag(*pageAt<PageViewController>(*g, 0)->pageContentsTableView(), {0, -60}));
  driver.advance(0.5);
  EXPECT_FALSE(g->isflage());
  EXPECT_EQ(bar->alpha(), 1);

  ASSERT_TRUE(driver.perform(g->scrollView(), "scroll to", "320,0"));
  auto second = pageAt<PageViewController>(*g, 1);
  // The first page turns this off in its JSON. The second leaves the key out, so hiding is what a
  // page gets by default.
  ASSERT_TRUE(second->isNavigationBarHidden());
  ASSERT_TRUE(driver.drag(*second->pageContentsTableView(), {0, -60}));
  driver.advance(0.5);
  // True while the bars are hidden; it changes together with the navigation bar's alpha and the
  // status bar.
  EXPECT_TRUE(g->isflage());
  EXPECT_EQ(bar->alpha(), 0);
  EXPECT_TRUE(Application::shared().isStatusBarHidden());

  // Row 1 is the tall picture, so the tap falls on plain content and not on a catalogue entry that
  // would push another group.
  ASSERT_TRUE(driver.tapRow(*second->pageContentsTableView(), {0, 1}));
  driver.advance(0.5);
  EXPECT_FALSE(g->isflage());
  EXPECT_EQ(bar->alpha(), 1);
  EXPECT_FALSE(Application::shared().isStatusBarHidden());
}

// pageType 2 makes a goods list. "nowhere" is named in the group but has no entry under pages, on
// purpose.
const char* kGoods = R"({
  "sceneId": "goods", "rootGroupNum": "1", "groups": {"1": ["list", "nowhere"]},
  "pages": {"list": {"pageID": "list", "pageType": 2, "goodslist": [
    {"section": {"title": "宜吃", "color": "1"},
     "items": [{"foodid": "f1", "foodname": "山药", "tags": [{"title": "健脾", "color": "2"}]},
               {"foodid": "f2", "foodname": "红枣"}]},
    {"section": {"title": "少吃", "color": "4"}, "items": [{"foodid": "f3", "foodname": "冷饮"}]}]}}})";

TEST_F(ScenePagesTest, GoodsListItemsLandInTheShoppingListOnce) {
  open(kGoods);
  auto g = group();
  auto list = pageAt<SceneListViewController>(*g, 0);
  ASSERT_TRUE(list);
  auto table = list->listTableView();
  ASSERT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  // The table starts at 64 and is 416 high, so it ends at 480.
  EXPECT_EQ(table->frame(), (Rect{0, 64, 320, 416}));
  EXPECT_TRUE(driver.showsText("宜吃"));
  EXPECT_TRUE(driver.showsText("山药"));

  // A row without a cell gives null instead of being dereferenced; the button is the cell's
  // accessory view.
  auto addButton = [&](int section, int row) {
    auto cell = table->cellForRowAtIndexPath({section, row});
    return cell ? cell->accessoryView() : nullptr;
  };
  // Only the accessory adds a food. The same row is tapped first and must leave today's list
  // empty.
  ASSERT_TRUE(driver.tapRow(*table, {0, 1}));
  EXPECT_TRUE(Todo::getInstance()->getTodayTodoList().empty()) << "a row tap adds nothing";
  ASSERT_TRUE(driver.tap(addButton(0, 1)));
  auto today = Todo::getInstance()->getTodayTodoList();
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(today[0].at("name"), "红枣");
  EXPECT_EQ(today[0].at("item_id"), "f2");
  EXPECT_TRUE(driver.showsText(SceneListViewController::kAddedToast));
  // At 1.4 after the tap the toast is still there, and at 1.9 it is gone, so its end lies between
  // the two.
  driver.advance(1.4);
  EXPECT_TRUE(driver.showsText(SceneListViewController::kAddedToast)) << "shown for a second after it came in";
  driver.advance(0.5);
  EXPECT_FALSE(driver.showsText(SceneListViewController::kAddedToast)) << "the toast goes";

  // The same food again changes only the message: the list stays at one entry. A different food,
  // f3 from the second section, brings it to two.
  ASSERT_TRUE(driver.tap(addButton(0, 1)));
  EXPECT_EQ(Todo::getInstance()->getTodayTodoList().size(), 1u);
  EXPECT_TRUE(driver.showsText(SceneListViewController::kAlreadyToast));
  ASSERT_TRUE(driver.tap(addButton(1, 0)));
  EXPECT_EQ(Todo::getInstance()->getTodayTodoList().size(), 2u);

  // A page key the document does not hold gives an empty goods list.
  auto nowhere = pageAt<SceneListViewController>(*g, 1);
  ASSERT_TRUE(nowhere);
  EXPECT_EQ(nowhere->listTableView()->numberOfSections(), 0);
  EXPECT_EQ(nowhere->page()->sceneID, "goods");
}

TEST_F(ScenePagesTest, MessageLinksOpenTheComposerAndCloseSceneDismisses) {
  SendMsgHandler handler;
  // A plus and %20 both become a space.
  handler.setMessage("a+b%20c");
  EXPECT_EQ(handler.message(), "a b c");
  // Decoding happens once: %25 gives a percent sign that is kept as text.
  handler.setMessage("100%25");
  EXPECT_EQ(handler.message(), "100%");

  open(kGuide);
  platform::UserInfo info;
  info["message"] = std::string("%E5%B1%B1%E8%8D%AF+%E5%81%A5%E8%84%BE");
  // Forgets the names posted while the scene was opening, so "showBlackTabBar" found below must
  // come from the message or its closing.
  platform::NotificationCenter::defaultCenter().clearPostedNames();
  platform::NotificationCenter::defaultCenter().post("kxscenesendmsg", {}, info);
  driver.advance(1);
  // The composer is presented by the scene's container, not by base, so closing it leaves the
  // scene open.
  auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(container->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body(), "山药 健脾");
  EXPECT_TRUE(composer->recipients().empty());
  composer->cancel();
  driver.advance(1);
  EXPECT_EQ(container->presentedViewController(), nullptr);
  EXPECT_EQ(platform::Analytics::shared().events("SMS_SUPERMARKET").size(), 1u);
  auto posted = platform::NotificationCenter::defaultCenter().postedNames();
  EXPECT_NE(std::find(posted.begin(), posted.end(), "showBlackTabBar"), posted.end());

  // This time base loses its presented controller: the whole scene goes, not just the top screen.
  platform::NotificationCenter::defaultCenter().post("closeScene");
  driver.advance(1);
  EXPECT_EQ(base->presentedViewController(), nullptr);
}

// The same notification as above, on a device that cannot send texts, must be ignored and present
// nothing.
TEST_F(ScenePagesTest, NoTextFacilityMeansNoComposer) {
  MessageComposeViewController::setCanSendText(false);
  open(kGuide);
  platform::UserInfo info;
  info["message"] = std::string("hi");
  platform::NotificationCenter::defaultCenter().post("kxscenesendmsg", {}, info);
  driver.advance(1);
  EXPECT_EQ(container->presentedViewController(), nullptr);
  // The setting is static and outlives this test; clearing it keeps later tests from running
  // without a text facility.
  MessageComposeViewController::setCanSendText(std::nullopt);
}

}  // namespace
}  // namespace tavemo::test
