// The food list of one category through the driver against the local server: sections with
// flags, the "查看更多" row and its pages, detail pages, and a failed answer emptying the list.

#include "foods/FoodsListViewController.h"
#include "foods/SupermarketCell.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "tests/foods/FoodServerFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;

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
  auto screen = open(18);
  EXPECT_EQ(screen->title(), platform::localizedString("FoodsListViewController.title.18"));
  EXPECT_EQ(platform::Analytics::shared().events("ENTER_FOODLIST").size(), 1u);
  ASSERT_TRUE(screen->isLoadingData());
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  ASSERT_FALSE(screen->listDataSource().empty());
  EXPECT_TRUE(driver.showsText(stringForKey(screen->listDataSource()[0]["section"], "title")));
  ASSERT_EQ(screen->isLast(), 0);

  auto table = screen->tableView();
  std::size_t firstPage = screen->listDataSource()[0]["items"].size();
  IndexPath more{0, static_cast<int>(firstPage)};
  EXPECT_EQ(table->rectForRowAtIndexPath(more).height, 50);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height, 80);
  ASSERT_TRUE(driver.tapRow(*table, more));
  EXPECT_EQ(screen->showpage(), 1);
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  EXPECT_EQ(callsOf("tavemo.food.moreAdvices"), 1);
  EXPECT_GT(screen->listDataSource()[0]["items"].size(), firstPage) << "page 1 appended";

  std::string name = stringForKey(screen->listDataSource()[0]["items"][0], "foodname");
  ASSERT_TRUE(driver.tapRow(*table, {0, 0}));
  driver.advance(1);
  auto detail = std::dynamic_pointer_cast<SupermarketDetailViewController>(driver.visibleViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), name);
  EXPECT_EQ(detail->cid(), 18);
  ASSERT_TRUE(waitFor([&] { return detail->detailImg()->image() != nullptr; })) << "the large picture arrives";
}

TEST_F(FoodsListScreenTest, IconsArriveInTheirRows) {
  signIn("A", true);
  auto screen = open(19);
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(waitFor([&] {
    auto c = std::dynamic_pointer_cast<SupermarketCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    return c && c->img()->image() != nullptr;
  }));
}

TEST_F(FoodsListScreenTest, FailedAnswerAlertsAndEmptiesTheList) {
  signIn("C", true);
  truncate = true;
  auto screen = open(20);
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), platform::localizedString("networkError"));
  EXPECT_TRUE(screen->listDataSource().empty());
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
}

TEST_F(FoodsListScreenTest, NobodyChosenSendsNothing) {
  signIn("A", false);
  auto screen = open(18);
  driver.advance(1);
  EXPECT_FALSE(screen->isLoadingData());
  EXPECT_EQ(callsOf("tavemo.food.getAdvices"), 0);
}

}  // namespace
}  // namespace tavemo::test
