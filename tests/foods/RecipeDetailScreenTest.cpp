// The recipe detail through the driver: picture sizing, which sections show, the picture
// fetched from the server, and ingredients opening their food page.

#include "foods/RecipeDetailViewController.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/foods/FoodServerFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using Section = RecipeDetailViewController::Section;

// A height above 200 decides alone, from the original proportions, even if the width then passes
// 290. For 640 × 400 the width rule would give 290 × 181.25, but the height rule gives 200 high
// and 640 × 200 / 400 = 320 wide. At 580 × 200 the height is within its limit, so only the width
// is cut, to 290 × 100.
TEST(RecipeImageSize, WidthCutFirstThenHeightOverrules) {
  struct Case {
    double w, h, shownW, shownH;
  } cases[] = {{580, 200, 290, 100}, {300, 400, 150, 200}, {200, 150, 200, 150}, {290, 200, 290, 200}, {640, 400, 320, 200}};
  for (const auto& c : cases) {
    auto shown = RecipeDetailViewController::sizeForRecipeImage({c.w, c.h});
    EXPECT_EQ(shown.width, c.shownW) << c.w << "x" << c.h;
    EXPECT_EQ(shown.height, c.shownH) << c.w << "x" << c.h;
  }
}

class RecipeDetailScreenTest : public FoodServerFixture {
 protected:
  // May be called again within a test: the new navigation controller replaces the window's root,
  // and the driver then sees the new screen.
  std::shared_ptr<RecipeDetailViewController> open(const Json& recipe) {
    auto screen = RecipeDetailViewController::create(recipe);
    nav = std::make_shared<NavigationController>(screen);
    window->setRootViewController(nav);
    driver.settle();
    return screen;
  }
  // A recipe with every section filled. The picture's address is given in three parts on the local
  // server, so a test can make it unreachable by changing file_name alone.
  Json recipe() const {
    return {{"title", "姜丝菠菜"}, {"desc", "温中散寒，适合怕冷的人。"}, {"ingredint_desc", ""},
            {"ingredients", Json::array({{{"foodid", "1"}, {"foodname", "菠菜"}, {"tags", Json::array()}}})},
            {"methods", Json::array({"菠菜洗净切段。", "热锅下姜丝，再下菠菜快炒。"})},
            {"pic", {{"file_path", server->baseUrl() + "/mobile/640/"}, {"file_name", "recipe_20"}, {"file_ext", "jpg"}}}};
  }
  std::shared_ptr<NavigationController> nav;
};

TEST_F(RecipeDetailScreenTest, SectionsFollowWhatTheRecipeHas) {
  Json stepsOnly = {{"title", "清蒸"}, {"methods", Json::array({"上锅蒸十分钟。"})}};
  auto screen = open(stepsOnly);
  // Without "ingredients" there is no Materials section, and the sections after it move up by one.
  EXPECT_EQ(screen->sections(), (std::vector<Section>{Section::Summary, Section::Methods, Section::Closing}));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2) << "no description, two summary rows";
  EXPECT_TRUE(driver.hasText(platform::localizedString("RecipeDetailViewController.sectionTitleLabel.practice")));
  EXPECT_TRUE(driver.hasText("1."));

  auto full = open(recipe());
  EXPECT_EQ(full->sections(),
            (std::vector<Section>{Section::Summary, Section::Materials, Section::Methods, Section::Closing}));
  EXPECT_EQ(full->tableView()->numberOfRowsInSection(0), 3);
}

TEST_F(RecipeDetailScreenTest, PictureArrivesAtItsDisplaySize) {
  auto screen = open(recipe());
  // The spinner's row is 80 high, so any other height means the picture is in place. The final 218
  // is the picture's 200 plus 18 of row around it.
  ASSERT_TRUE(waitFor([&] { return screen->tableView()->rectForRowAtIndexPath({0, 1}).height != 80; }));
  // The server's 580 × 400 picture: 290 wide, then capped at 200 high.
  EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).height, 218);

  // A picture the server does not have leaves the spinner's row.
  Json missing = recipe();
  missing["pic"]["file_name"] = "recipe_99999";
  auto other = open(missing);
  // The height cannot serve as the signal here, because it stays at 80 when the download fails.
  // The loading flag is watched instead.
  ASSERT_TRUE(waitFor([&] { return !other->isPictureLoading(); }));
  EXPECT_EQ(other->tableView()->rectForRowAtIndexPath({0, 1}).height, 80);
  // A failed download must not leave a file behind that a later visit could take for the picture.
  EXPECT_FALSE(std::filesystem::exists(RecipeDetailViewController::picturesFolder() / "recipe_99999.jpg"));
}

TEST_F(RecipeDetailScreenTest, IngredientOpensItsFoodPageInCategory23) {
  auto screen = open(recipe());
  // Section 1 is Materials for this recipe, and its single row is 菠菜.
  ASSERT_TRUE(driver.tapRow(*screen->tableView(), {1, 0}));
  // Gives the transition to the food page time to finish before the visible screen is read.
  driver.advance(1);
  auto detail = std::dynamic_pointer_cast<SupermarketDetailViewController>(driver.visibleViewController());
  ASSERT_TRUE(detail);
  // The recipe data names no category, so 23 has to come from the recipe screen itself.
  EXPECT_EQ(detail->cid(), 23);
  EXPECT_EQ(detail->title(), "菠菜");
}

}  // namespace
}  // namespace tavemo::test
