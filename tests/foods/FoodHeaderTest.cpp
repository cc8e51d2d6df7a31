// The food and recipe screens wear their header pictures behind the bar of the scene container
// they open in; a newer screen's picture replaces the one before it.

#include "foods/FoodsListViewController.h"
#include "foods/FoodsSearchResultViewController.h"
#include "foods/RecipeDetailViewController.h"
#include "foods/RecipesListViewController.h"
#include "foods/SupermarketDetailViewController.h"
#include "kit/HeaderBackground.h"
#include "kit/SceneNavigationController.h"
#include "platform/ui/views/NavigationBar.h"
#include "tests/foods/FoodServerFixture.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;
using platform::render::Image;

class FoodHeaderTest : public FoodServerFixture {
 protected:
  // The system version is set before a screen is made, as it decides where the picture goes:
  // behind the bar on 6.1, into the screen itself on 4.3.
  void SetUp() override {
    FoodServerFixture::SetUp();
    setSystemVersion("6.1");
    signIn("B", false);
  }
  void setSystemVersion(const std::string& version) {
    // Changes a copy of the current device data and sets it back whole, so the other values stay
    // as they are.
    auto info = platform::DeviceInfo::current();
    info.systemVersion = version;
    platform::DeviceInfo::setCurrent(info);
  }
  void show(std::shared_ptr<ViewController> screen) {
    // A new container each time, so a picture from an earlier screen cannot be left in the bar.
    container = std::make_shared<SceneNavigationController>(std::move(screen));
    window->setRootViewController(container);
    driver.settle();
  }
  void push(std::shared_ptr<ViewController> screen) {
    container->pushViewController(std::move(screen), false);
    driver.settle();
  }
  // The bar's picture views tagged 990, in the bar's order.
  std::vector<std::shared_ptr<ImageView>> barPictures() const {
    std::vector<std::shared_ptr<ImageView>> found;
    for (const auto& child : container->navigationBar()->subviews())
      if (child->tag() == HeaderBackground::kBarViewTag)
        if (auto picture = std::dynamic_pointer_cast<ImageView>(child)) found.push_back(picture);
    return found;
  }
  // The one header picture behind the bar, under everything else in it.
  std::string shownHeader() const {
    auto pictures = barPictures();
    // Gives the count as text instead of a file name. The caller's comparison then fails and its
    // output says how many pictures there were.
    if (pictures.size() != 1) return "pictures: " + std::to_string(pictures.size());
    const auto& picture = pictures.front();
    // The first subview is drawn first and so lies under the bar's buttons and title.
    EXPECT_EQ(container->navigationBar()->subviews().front(), picture) << "at the bottom of the bar";
    // The bar begins 20 points down, below the status bar. Starting at -20 with a height of 64 the
    // picture covers both, 20 + 44.
    EXPECT_EQ(picture->frame(), (Rect{0, -20, 320, 64}));
    EXPECT_TRUE(driver.isVisible(*picture));
    return picture->image() ? picture->image()->name() : "no image";
  }
  static Json food(const std::string& id) {
    return {{"foodid", id}, {"foodname", "山药"}, {"tags", Json::array()}};
  }
  std::shared_ptr<SceneNavigationController> container;
};

TEST_F(FoodHeaderTest, EachScreenShowsItsPicture) {
  const Json recipe = {{"title", "清蒸"}, {"methods", Json::array({"上锅蒸十分钟。"})}};
  // Holds a function and not a finished screen, so each screen is made just before it is shown.
  // Categories 18 to 21 have pictures of their own; the rest share the normal one.
  struct Case {
    std::function<std::shared_ptr<ViewController>()> make;
    const char* header;
  } cases[] = {
      {[] { return FoodsListViewController::create(18); }, "food18.jpg"},
      {[] { return FoodsListViewController::create(19); }, "food19.jpg"},
      {[] { return FoodsListViewController::create(20); }, "food20.jpg"},
      {[] { return FoodsListViewController::create(21); }, "food21.jpg"},
      {[] { return FoodsSearchResultViewController::create(0); }, "normalHeaderBg.jpg"},
      {[] { return RecipesListViewController::create("1"); }, "normalHeaderBg.jpg"},
      {[&] { return RecipeDetailViewController::create(recipe); }, "normalHeaderBg.jpg"},
      {[] { return SupermarketDetailViewController::create(food("7"), "山药", 20, SuperMarket::create()); }, "food20.jpg"},
      // An ingredient of a recipe opens its food page in category 23.
      {[] { return SupermarketDetailViewController::create(food("7"), "山药", 23, SuperMarket::create()); },
       "normalHeaderBg.jpg"},
  };
  for (const auto& c : cases) {
    auto screen = c.make();
    show(screen);
    EXPECT_EQ(shownHeader(), c.header);
    // Under the container's translucent bar the screen still starts below it, as it was laid out.
    EXPECT_EQ(screen->view()->convertPoint({0, 0}, nullptr).y, 64) << c.header;
    ASSERT_TRUE(Image::named(c.header)) << c.header << " is drawn";
    // The same size as the frame checked in shownHeader, so the picture is drawn without scaling.
    EXPECT_EQ(Image::named(c.header)->size(), (Size{320, 64})) << c.header;
  }
}

TEST_F(FoodHeaderTest, ANewScreenReplacesThePictureInsteadOfStackingIt) {
  show(FoodsListViewController::create(19));
  // Counted with the first picture already in place, so the later comparison is against a bar that
  // has one.
  const std::size_t barViews = container->navigationBar()->subviews().size();
  ASSERT_EQ(shownHeader(), "food19.jpg");
  push(SupermarketDetailViewController::create(food("7"), "山药", 19, SuperMarket::create()));
  // Both screens use the same file, so the name alone would prove little. shownHeader also demands
  // exactly one picture, which catches a second copy on top of the first.
  EXPECT_EQ(shownHeader(), "food19.jpg");
  container->popViewControllerAnimated(false);
  driver.settle();
  push(SupermarketDetailViewController::create(food("8"), "莲藕", 23, SuperMarket::create()));
  EXPECT_EQ(shownHeader(), "normalHeaderBg.jpg");
  // Leaves room for one further view in the bar; a stacked picture is caught by shownHeader above.
  EXPECT_LE(container->navigationBar()->subviews().size(), barViews + 1)
      << "the bar's own views stay; only the picture was exchanged";
  EXPECT_TRUE(driver.hasText("sence_header_shadow.png")) << "the container's shadow stays in the bar";
}

TEST_F(FoodHeaderTest, OnAnOlderSystemThePictureGoesIntoTheScreenOnce) {
  setSystemVersion("4.3");
  auto screen = FoodsListViewController::create(21);
  show(screen);
  EXPECT_TRUE(barPictures().empty());
  auto shown = screen->view()->subviews().front();
  EXPECT_EQ(shown->tag(), HeaderBackground::kScreenViewTag);
  // Starts at 0 and not at -20, because here the picture lies in the screen's own view and not in
  // the bar.
  EXPECT_EQ(shown->frame(), (Rect{0, 0, 320, 64}));
  auto picture = std::dynamic_pointer_cast<ImageView>(shown);
  ASSERT_TRUE(picture && picture->image());
  EXPECT_EQ(picture->image()->name(), "food21.jpg");

  HeaderBackground header;
  header.setImage(*screen, Image::named("food18.jpg"));
  // The second call must reuse the view of the first and change its image.
  header.setImage(*screen, Image::named("normalHeaderBg.jpg"));
  int tagged = 0;
  // Compares by pointer and adds 1 for each match, so a view inserted twice would give 2.
  for (const auto& child : screen->view()->subviews()) tagged += child == header.screenView();
  EXPECT_EQ(tagged, 1);
  EXPECT_EQ(header.screenView()->image()->name(), "normalHeaderBg.jpg");
}

}  // namespace
}  // namespace tavemo::test
