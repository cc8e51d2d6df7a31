// The recipe list through the driver against the local server: rows with tags and thumbnails,
// opening a recipe, a failed request's error state, and an answer that is not a dictionary.

#include "foods/RecipeDetailViewController.h"
#include "foods/RecipesListViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "tests/foods/FoodServerFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using Screen = RecipesListViewController;
constexpr int kRecipes = Screen::kRecipeSection;

// The strip is as wide as its tags up to a limit of 200: 199 stays 199, while 230 becomes 200.
TEST(RecipeTagStrip, KeepsItsWidthWhenTheTagsNeedMore) {
  EXPECT_EQ(Screen::tagStripWidth(230), 200);
  EXPECT_EQ(Screen::tagStripWidth(199), 199);
  EXPECT_EQ(Screen::tagStripWidth(80), 80);
}

class RecipesListScreenTest : public FoodServerFixture {
 protected:
  // The list sits in a navigation controller so that tapping a recipe has somewhere to push the
  // detail screen.
  std::shared_ptr<Screen> open(const std::string& cid) {
    auto screen = Screen::create(cid);
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    driver.settle();
    return screen;
  }
};

TEST_F(RecipesListScreenTest, RecipesShowTagsAndThumbnailsAndOpenTheirDetail) {
  signIn("A", true);
  // Must come before the screen opens. Otherwise the answer could arrive before the loading row
  // has been checked.
  holdAnswers();
  auto screen = open("1");
  auto events = platform::Analytics::shared().events("ENTER_RECIPES");
  // Exactly one event is expected, so opening the screen must not report the visit twice.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].parameters.at("cid"), "1");
  ASSERT_TRUE(screen->isLoadingData());
  EXPECT_TRUE(driver.viewWithTag(1111)) << "the loading row's spinner";
  releaseAnswers();
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  // Stops the test here if the server sent no recipes, since the lines below read the first one.
  ASSERT_FALSE(screen->recipes().empty());
  auto table = screen->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(kRecipes), static_cast<int>(screen->recipes().size()));
  EXPECT_EQ(table->rectForRowAtIndexPath({kRecipes, 0}).height, 80);
  const Json& first = screen->recipes()[0];
  EXPECT_TRUE(driver.showsText(stringForKey(first, "title")));
  EXPECT_TRUE(driver.showsText(jsonString(first["tags"][0])));

  // The cell is fetched anew at each poll, because the row may be rebuilt when the thumbnail
  // arrives. No cell counts as not ready, and the view tagged 10000 is the spinner that gives way
  // to the picture.
  auto spinnerGone = [&] {
    auto cell = table->cellForRowAtIndexPath({kRecipes, 0});
    return cell && !cell->contentView()->viewWithTag(10000);
  };
  ASSERT_TRUE(waitFor(spinnerGone)) << "the thumbnail arrives in its row";
  // The path is worked out from the thumbnail's address with the detail screen's own functions,
  // which shows that both screens use the same pictures folder.
  auto file = RecipeDetailViewController::cacheFileFor(RecipeDetailViewController::pictureURL(first["thumbnail"]));
  ASSERT_TRUE(file);
  EXPECT_TRUE(std::filesystem::exists(*file));
  EXPECT_EQ(file->parent_path(), RecipeDetailViewController::picturesFolder());

  ASSERT_TRUE(driver.tapRow(*table, {kRecipes, 0}));
  driver.advance(1);
  auto detail = std::dynamic_pointer_cast<RecipeDetailViewController>(driver.visibleViewController());
  ASSERT_TRUE(detail);
  EXPECT_TRUE(driver.showsText(stringForKey(first, "title")));
}

TEST_F(RecipesListScreenTest, FailedRequestLeavesAnEmptyRowThatIgnoresTaps) {
  signIn("B", true);
  // Stopped before the screen opens, so the request cannot connect at all. That is a network
  // error, unlike the cut answer in the next test.
  server->stop();
  auto screen = open("2");
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  EXPECT_TRUE(screen->isNetworkError());
  auto alert = driver.currentAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), platform::localizedString("networkError"));
  // The alert is closed first, so that the tap below is made on the table without it.
  ASSERT_TRUE(driver.tapAlertButton(0));
  auto table = screen->tableView();
  // One row remains although there are no recipes, so the row count does not match the list here.
  ASSERT_EQ(table->numberOfRowsInSection(kRecipes), 1);
  // The result is not checked, because it makes no difference whether the row accepts the tap.
  // What counts is that the list stays the visible screen.
  driver.tapRow(*table, {kRecipes, 0});
  driver.advance(1);
  EXPECT_EQ(driver.visibleViewController(), screen);
}

TEST_F(RecipesListScreenTest, AnswerThatIsNotADictionaryShowsTheEmptyText) {
  signIn("C", true);
  // Set before opening, so the very first answer arrives cut short.
  truncate = true;
  auto screen = open("3");
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  // The connection worked, so an unreadable answer ends in the empty text and not in the network
  // error state.
  EXPECT_FALSE(screen->isNetworkError());
  EXPECT_TRUE(screen->recipes().empty());
  EXPECT_TRUE(driver.showsText(platform::localizedString("RecipesListViewController.empty")));
}

TEST_F(RecipesListScreenTest, NobodyChosenOpensThePicker) {
  // With false nobody is chosen for advice, and the screen has to open the picker instead of
  // sending a request.
  signIn("A", false);
  auto screen = open("1");
  driver.advance(1);
  EXPECT_TRUE(screen->peoplePickerDataSource().isShowed());
  EXPECT_FALSE(screen->isLoadingData());
  // Checked after a second on the driver's clock, so a request sent with a short delay would be
  // counted too.
  EXPECT_EQ(callsOf("tavemo.recipe.get"), 0);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(kRecipes), 0);
}

}  // namespace
}  // namespace tavemo::test
