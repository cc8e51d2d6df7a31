// The food list of one category through the driver against the local server: sections with
// flags, the "查看更多" row and its pages, detail pages, and a failed answer emptying the list.

#include <cairo.h>

#include <array>

#include "foods/FoodsListViewController.h"
#include "foods/SupermarketCell.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/foods/FoodServerFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
// The sections before this one belong to the people picker, so row positions of the list are
// counted from here.
constexpr int kList = FoodsListViewController::kFirstListSection;

class FoodsListScreenTest : public FoodServerFixture {
 protected:
  std::shared_ptr<FoodsListViewController> open(int cid) {
    auto screen = FoodsListViewController::create(cid);
    nav = std::make_shared<NavigationController>(screen);
    window->setRootViewController(nav);
    driver.settle();
    return screen;
  }
  std::shared_ptr<NavigationController> nav;
};

// The title key and the header picture are chosen separately. Category 21 shares the title key of
// 11 but has its own picture, while 5 has its own title key and falls back to the normal header.
TEST(FoodsListTitles, CategoryGivesTitleKeyAndHeader) {
  struct Case {
    int cid;
    const char* key;
    const char* header;
  } cases[] = {{18, "FoodsListViewController.title.18", "food18.jpg"},
               {21, "FoodsListViewController.title.11", "food21.jpg"},
               {5, "FoodsListViewController.title.5", "normalHeaderBg.jpg"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FoodsListViewController::titleKey(c.cid), c.key);
    EXPECT_EQ(FoodsListViewController::headerPicture(c.cid), c.header);
  }
}

TEST_F(FoodsListScreenTest, ListPagesThroughTheMoreRowAndOpensTheDetail) {
  signIn("B", true);
  // Held before the screen opens, because opening sends the request and then settles; an answer
  // arriving in that time would make the loading check below fail.
  holdAnswers();
  auto screen = open(18);
  EXPECT_EQ(screen->title(), platform::localizedString("FoodsListViewController.title.18"));
  EXPECT_EQ(platform::Analytics::shared().events("ENTER_FOODLIST").size(), 1u);
  ASSERT_TRUE(screen->isLoadingData());
  // Has to come before the wait, which could not succeed while the server is still holding its
  // answer.
  releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  ASSERT_FALSE(screen->listDataSource().empty());
  EXPECT_TRUE(driver.showsText(stringForKey(screen->listDataSource()[0]["section"], "title")));
  // 0 means that further pages exist, which is what gives the section its extra row.
  ASSERT_EQ(screen->isLast(), 0);

  auto table = screen->tableView();
  std::size_t firstPage = screen->listDataSource()[0]["items"].size();
  // The extra row follows the items: with n items they take rows 0 to n - 1, and the extra row has
  // index n.
  IndexPath more{kList, static_cast<int>(firstPage)};
  EXPECT_EQ(table->rectForRowAtIndexPath(more).height, 50);
  EXPECT_EQ(table->rectForRowAtIndexPath({kList, 0}).height, 80);
  ASSERT_TRUE(driver.tapRow(*table, more));
  // The page number goes up with the tap itself, before the answer for that page is there.
  EXPECT_EQ(screen->showpage(), 1);
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  EXPECT_EQ(callsOf("tavemo.food.moreAdvices"), 1);
  // Compares with the count taken before the tap, so a page that replaced the first one with as
  // many items would fail.
  EXPECT_GT(screen->listDataSource()[0]["items"].size(), firstPage) << "page 1 appended";

  // Taken from the list before the tap, as the title the detail page has to show.
  std::string name = stringForKey(screen->listDataSource()[0]["items"][0], "foodname");
  ASSERT_TRUE(driver.tapRow(*table, {kList, 0}));
  driver.advance(1);
  auto detail = std::dynamic_pointer_cast<SupermarketDetailViewController>(driver.visibleViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), name);
  EXPECT_EQ(detail->cid(), 18);
  ASSERT_TRUE(waitFor([&] { return detail->detailImg()->image() != nullptr; })) << "the large picture arrives";
}

// Each row and tag wears its own generated picture, not a plain colour standing in for it.
TEST(SupermarketCellPictures, RowsAndTagsWearTheirPictures) {
  // Comes before the cells, so it is set up before they are built and destroyed after them.
  TestEnvironment env;
  SupermarketCell first(true), other(false);
  // Gives null both for a view that is no image view and for an image view without a picture, so
  // one check covers the two.
  auto pictureOf = [](const std::shared_ptr<View>& view) {
    auto image = std::dynamic_pointer_cast<ImageView>(view);
    return image ? image->image() : nullptr;
  };
  for (SupermarketCell* cell : {&first, &other}) {
    ASSERT_TRUE(pictureOf(cell->backgroundView()));
    ASSERT_TRUE(pictureOf(cell->selectedBackgroundView()));
    EXPECT_NE(pictureOf(cell->backgroundView()), pictureOf(cell->selectedBackgroundView()));
  }
  EXPECT_NE(pictureOf(first.backgroundView()), pictureOf(other.backgroundView())) << "the first row has its own ground";

  auto tags = parseJson(R"([{"title":"宜","color":"1"},{"title":"适量","color":"2"},{"title":"忌","color":"3"},
                            {"title":"性平","color":"4"}])");
  ASSERT_TRUE(tags);
  first.setTags(*tags);
  std::vector<std::shared_ptr<platform::render::Image>> grounds;
  // The box may hold views other than buttons; these are passed over, and the count of 4 below
  // makes sure that no tag was lost with them.
  for (const auto& view : first.tagsBox()->subviews()) {
    auto tag = std::dynamic_pointer_cast<Button>(view);
    if (!tag) continue;
    auto ground = tag->backgroundImageForState(ControlStateNormal);
    ASSERT_TRUE(ground) << tag->currentTitle();
    // A fully transparent background shows that the colour seen comes from the picture.
    EXPECT_EQ(tag->backgroundColor().a, 0) << tag->currentTitle() << " has no stand-in colour";
    grounds.push_back(ground);
  }
  ASSERT_EQ(grounds.size(), 4u);
  // Each advice colour has its own ground: the middle pixels differ pairwise.
  auto middle = [](platform::render::Image& image) {
    cairo_surface_t* s = image.surface();
    // Cairo asks for a flush before the pixels are read directly, so that pending drawing has
    // reached the memory.
    cairo_surface_flush(s);
    // Goes down half the rows by the stride, then right by half the width at 4 bytes a pixel. For
    // a picture of 20 by 10 with a stride of 80 that is 5 * 80 + 10 * 4 = 440 bytes from the
    // start.
    const unsigned char* p = cairo_image_surface_get_data(s) +
                             cairo_image_surface_get_height(s) / 2 * cairo_image_surface_get_stride(s) +
                             cairo_image_surface_get_width(s) / 2 * 4;
    return std::array<unsigned char, 4>{p[0], p[1], p[2], p[3]};
  };
  // With j starting after i each pair is compared once, six pairs for the four grounds.
  for (size_t i = 0; i < grounds.size(); ++i)
    for (size_t j = i + 1; j < grounds.size(); ++j) EXPECT_NE(middle(*grounds[i]), middle(*grounds[j])) << i << " " << j;
}

TEST_F(FoodsListScreenTest, IconsArriveInTheirRows) {
  signIn("A", true);
  auto screen = open(19);
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(screen->tableView()->cellForRowAtIndexPath({kList, 0}));
  ASSERT_TRUE(cell);
  // Asks the table for the cell again at each poll, so the check follows whichever cell stands for
  // the row at that moment and not one the table has since given up.
  ASSERT_TRUE(waitFor([&] {
    auto c = std::dynamic_pointer_cast<SupermarketCell>(screen->tableView()->cellForRowAtIndexPath({kList, 0}));
    return c && c->img()->image() != nullptr;
  }));
}

TEST_F(FoodsListScreenTest, FailedAnswerAlertsAndEmptiesTheList) {
  signIn("C", true);
  // Set before the screen opens, since opening is what sends the request.
  truncate = true;
  auto screen = open(20);
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), platform::localizedString("networkError"));
  EXPECT_TRUE(screen->listDataSource().empty());
  // The list's sections start at index kList, so a total of exactly kList means that none of them
  // is left.
  EXPECT_EQ(screen->tableView()->numberOfSections(), kList) << "only the picker's sections";
}

TEST_F(FoodsListScreenTest, NobodyChosenSendsNothing) {
  signIn("A", false);
  auto screen = open(18);
  // Gives a request the time to go out before its absence is checked.
  driver.advance(1);
  EXPECT_FALSE(screen->isLoadingData());
  EXPECT_EQ(callsOf("tavemo.food.getAdvices"), 0);
}

}  // namespace
}  // namespace tavemo::test
