// The constitution screens opened by name, as the tour opens them.

#include "constitution/ConstitutionScreens.h"

#include "constitution/TizhiResult.h"
#include "constitution/TizhiTest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/support/ScreenTest.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// Registers the screens under their names and shows an empty navigation stack, so that a screen
// opened by name has a place to be pushed or presented.
class ConstitutionScreensTest : public test::ScreenTest {
 protected:
  ConstitutionScreensTest() : ScreenTest(Store::Migrated) {
    registerConstitutionScreens(screens_);
    nav_ = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    show(nav_);
  }
  ScreenRegistry screens_;
  std::shared_ptr<NavigationController> nav_;
};

TEST_F(ConstitutionScreensTest, AStoredResultOpensOnlyForAWellFormedScoreStringAndGender) {
  struct Case {
    const char* argument;
    bool opens;
  };
  for (const Case& c : std::vector<Case>{{"A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0|1", true},
                                         {"A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0|3", false},
                                         {"A:75,B:0|1", false},
                                         {"A:75,B:0,C:0,D:0,E:0,F:0,G:0,H:0,I:0", false}}) {
    // The stack is counted anew for each case because an opened result stays on it. Gender 3, a
    // short score list and a missing gender part must leave the count as it was.
    const std::size_t before = nav_->viewControllers().size();
    EXPECT_EQ(screens_.open(*window, "result", c.argument, false), c.opens) << c.argument;
    driver.settle();
    EXPECT_EQ(nav_->viewControllers().size(), before + (c.opens ? 1 : 0)) << c.argument;
  }
  // The one accepted case came first and the others pushed nothing, so its result is still on top.
  auto result = std::dynamic_pointer_cast<TizhiResult>(nav_->topViewController());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result().tizhi, "A");
  EXPECT_TRUE(driver.hasText("测试结果"));
}

TEST_F(ConstitutionScreensTest, TheQuestionnaireIsPresentedForTheGenderAndAbandoningClosesIt) {
  // The gender has to be given as its code; the word 男 is refused and nothing is presented.
  EXPECT_FALSE(screens_.open(*window, "questionnaire", "男", false));
  ASSERT_TRUE(screens_.open(*window, "questionnaire", "2", false));
  driver.settle();
  auto test = std::dynamic_pointer_cast<TizhiTest>(driver.visibleViewController());
  ASSERT_TRUE(test);
  // Question 59 is worded for gender 2 here, which shows that the argument reached the
  // questionnaire.
  EXPECT_EQ(test->questionnaire().question(59)->text, "你带下色黄（白带颜色发黄）吗？");
  ASSERT_TRUE(driver.tapText("testExitButton.png"));
  ASSERT_TRUE(driver.tapSheetButton("我放弃"));
  // The closing transition gets its full time before the visible controller is read again.
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(driver.visibleViewController(), nav_->topViewController());
}

}  // namespace
}  // namespace tavemo
