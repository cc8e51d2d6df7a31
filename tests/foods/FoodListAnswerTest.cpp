// Food list and search answers whose sections or items are not objects: the screens list
// what is well formed and leave the rest out, without an exception reaching the run loop.

#include "foods/FoodsListViewController.h"
#include "foods/FoodsSearchResultViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/foods/FoodServerFixture.h"
#include "tests/support/LoopbackServer.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;

// Serves one hand-written answer to the screens in place of the fixture's own food server, which
// still runs for the sign-in and window setup.
class FoodListAnswerTest : public FoodServerFixture {
 protected:
  // Wraps the data in a success envelope, so whatever is malformed lies inside "data" and not in
  // the answer itself. The cache is emptied because the cases follow each other in one test, and
  // an answer kept from an earlier case must not stand in for the new one.
  void answerWith(const std::string& data) {
    canned.setBody(R"({"status":"success","data":)" + data + "}");
    Settings s = Settings::current();
    s.requestEndpoint = canned.baseUrl();
    Settings::setCurrent(s);
    platform::http::ResponseCache::shared()->removeAll();
  }
  CannedServer canned;
};

struct Case {
  const char* data;
  std::size_t items;  // in the first section
};
// In the last case the section 7 is dropped, then "y" and 3 are dropped from the remaining
// section, which leaves one item.
const Case kCases[] = {
    {R"(["x"])", 0},
    {"[1]", 0},
    {R"([{"section":"s","items":"i"}])", 0},
    {R"([7,{"section":{"title":"宜","islast":"1"},"items":["y",3,{"foodname":"菠菜","foodid":"1"}]}])", 1},
};

TEST_F(FoodListAnswerTest, TheListKeepsOnlyWellFormedSectionsAndItems) {
  signIn("B", true);
  for (const Case& c : kCases) {
    answerWith(c.data);
    auto screen = FoodsListViewController::create(18);
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    driver.settle();
    ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); })) << c.data;
    driver.settle();
    const Json& sections = screen->listDataSource();
    ASSERT_TRUE(sections.is_array()) << c.data;
    // Looks into the first section only when there is one. A section left out and a section kept
    // without items both count as 0.
    EXPECT_EQ(sections.empty() ? 0u : sections[0]["items"].size(), c.items) << c.data;
    if (c.items) {
      EXPECT_TRUE(driver.showsText("菠菜")) << c.data;
    }
  }
}

TEST_F(FoodListAnswerTest, TheSearchKeepsOnlyWellFormedSectionsAndItems) {
  signIn("B", true);
  for (const Case& c : kCases) {
    answerWith(c.data);
    auto screen = FoodsSearchResultViewController::create(0);
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    driver.settle();
    ASSERT_TRUE(driver.perform(screen->searchBar(), "search", "菠菜"));
    // The search must leave Searching for malformed data too, otherwise the wait fails with the
    // case's data as its message.
    ASSERT_TRUE(waitFor([&] { return screen->loadingStatus() != FoodsSearchResultViewController::Searching; }))
        << c.data;
    driver.settle();
    const Json& sections = screen->listDataSource();
    EXPECT_EQ(sections.empty() ? 0u : sections[0]["items"].size(), c.items) << c.data;
  }
}

}  // namespace
}  // namespace tavemo::test
