// The food search through the driver against the local server: the empty keyword answered at
// once, the no-result footer naming the keyword, results opening the food page, and the
// picker taking the bar's place when nobody is chosen.

#include "foods/FoodsSearchResultViewController.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/foods/FoodServerFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using Screen = FoodsSearchResultViewController;
constexpr const char* kSearchMethod = "tavemo.foodsearch.getbyword";

class FoodSearchScreenTest : public FoodServerFixture {
 protected:
  // Makes the screen the root of a fresh navigation controller, which gives it a stack to push the
  // food page on, and lets the first layout settle before the test touches it.
  std::shared_ptr<Screen> open() {
    auto screen = Screen::create(0);
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    driver.settle();
    return screen;
  }
  // Builds the expected footer from the same localized text as the screen, with the two characters
  // of "%@" replaced by the keyword. A text without the marker makes replace throw.
  std::string noResultFor(const std::string& keyword) {
    std::string text = platform::localizedString("FoodsSearchResultViewController.noResult");
    return text.replace(text.find("%@"), 2, keyword);
  }
};

TEST_F(FoodSearchScreenTest, EmptyKeywordSendsNothingAndShowsTheFooter) {
  signIn("B", true);
  auto screen = open();
  EXPECT_EQ(screen->title(), platform::localizedString("FoodsSearchResultViewController.title"));
  ASSERT_FALSE(screen->searchBar()->isHidden());
  ASSERT_TRUE(driver.perform(screen->searchBar(), "search", ""));
  // There is no wait before this line: an empty keyword has to reach Results within the action
  // itself, with no request in between.
  EXPECT_EQ(screen->loadingStatus(), Screen::Results);
  EXPECT_EQ(callsOf(kSearchMethod), 0);
  // The search event belongs to real searches only, so an empty keyword must leave no trace in the
  // analytics either.
  EXPECT_TRUE(platform::Analytics::shared().events("ENTER_FOOD_SEARCH").empty());
  EXPECT_FALSE(screen->listFooterLabel()->isHidden());
  EXPECT_EQ(screen->listFooterLabel()->text(), noResultFor(""));
}

TEST_F(FoodSearchScreenTest, KeywordWithoutFoodsIsNamedInTheFooter) {
  signIn("B", true);
  auto screen = open();
  // Tags, a quote and an ampersand show whether the keyword is kept literally on its way into the
  // analytics event and the footer.
  const std::string keyword = "<b>不存在'&</b>";
  ASSERT_TRUE(driver.perform(screen->searchBar(), "search", keyword));
  // Checked before waiting, so that the wait below is known to end by an answer and not because
  // the search never started.
  EXPECT_EQ(screen->loadingStatus(), Screen::Searching);
  ASSERT_TRUE(waitFor([&] { return screen->loadingStatus() != Screen::Searching; }));
  EXPECT_EQ(screen->loadingStatus(), Screen::Results);
  EXPECT_EQ(callsOf(kSearchMethod), 1);
  auto events = platform::Analytics::shared().events("ENTER_FOOD_SEARCH");
  ASSERT_EQ(events.size(), 1u);
  // The event carries the keyword as typed, without any escaping.
  EXPECT_EQ(events[0].parameters.at("keyword"), keyword);
  EXPECT_TRUE(screen->listDataSource().empty());
  EXPECT_FALSE(screen->listFooterLabel()->isHidden());
  EXPECT_EQ(screen->listFooterLabel()->text(), noResultFor(keyword)) << "the keyword goes in as text";
}

TEST_F(FoodSearchScreenTest, ResultsListFoodsThatOpenTheirPage) {
  signIn("A", true);
  auto screen = open();
  ASSERT_TRUE(driver.perform(screen->searchBar(), "search", "菠菜"));
  ASSERT_TRUE(waitFor([&] { return screen->loadingStatus() != Screen::Searching; }));
  ASSERT_FALSE(screen->listDataSource().empty());
  EXPECT_TRUE(screen->listFooterLabel()->isHidden());
  auto table = screen->tableView();
  // The results begin in the section after the search bar's own, so the first food is row 0 there.
  IndexPath first{Screen::kSearchBarSection + 1, 0};
  // The two heights, 80 for a food and 44 for the bar's row, confirm that the section numbers used
  // here point at the rows they are meant to.
  EXPECT_EQ(table->rectForRowAtIndexPath(first).height, 80);
  EXPECT_EQ(table->rectForRowAtIndexPath({Screen::kSearchBarSection, 0}).height, 44);
  EXPECT_TRUE(driver.showsText("菠菜"));
  ASSERT_TRUE(driver.tapRow(*table, first));
  // Moves the clock on after the tap, so that the pushed page is the visible controller when it is
  // asked for.
  driver.advance(1);
  auto detail = std::dynamic_pointer_cast<SupermarketDetailViewController>(driver.visibleViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->cid(), 1) << "the search opens the page with category 0, which the page reads as 1";
  EXPECT_NE(detail->title().find("菠菜"), std::string::npos);
}

TEST_F(FoodSearchScreenTest, FailedSearchAlertsAndReturnsToIdle) {
  signIn("C", true);
  // The fixture's answerFault reads this flag at each method call, so the search gets a truncated
  // answer.
  truncate = true;
  auto screen = open();
  ASSERT_TRUE(driver.perform(screen->searchBar(), "search", "梨"));
  ASSERT_TRUE(waitFor([&] { return screen->loadingStatus() != Screen::Searching; }));
  // Idle and not Results: a failed search must not look like one that found nothing.
  EXPECT_EQ(screen->loadingStatus(), Screen::Idle);
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), platform::localizedString("networkError"));
}

TEST_F(FoodSearchScreenTest, NobodyChosenOpensThePickerInsteadOfTheBar) {
  // The only person in the store is signed in without being chosen, so there is nobody to give
  // advice for.
  signIn("A", false);
  auto screen = open();
  EXPECT_TRUE(screen->peoplePicker().isShowed());
  EXPECT_TRUE(screen->searchBar()->isHidden());
  // Called directly because the bar is hidden and cannot take the keyword. The empty keyword
  // brings the screen to its footer without needing a server answer.
  screen->doSearch("");
  driver.settle();
  EXPECT_FALSE(screen->peoplePicker().isShowed()) << "an answer closes the picker";
  EXPECT_FALSE(screen->listFooterLabel()->isHidden());
}

}  // namespace
}  // namespace tavemo::test
