// A new user's way through the family screens: the list, their own profile, their test and
// result, then 妈妈 added, tested and shown, and back on the list with both types. Each
// screen is drawn on the way (into $TAVEMO_SHOTS when set, else the test's folder).

#include <cstdlib>

#include "constitution/TizhiResult.h"
#include "family/AddRelationViewController.h"
#include "family/RelationsDetailViewController.h"
#include "tests/screens/family/FamilyFixture.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// Helpers that work on whichever screen is visible, so the same steps serve the user's own profile
// and a relative's form.
class NewUserPathTest : public test::FamilyFixture {
 protected:
  void shoot(const std::string& name) {
    const char* folder = std::getenv("TAVEMO_SHOTS");
    auto file = (folder ? std::filesystem::path(folder) : env.root()) / (name + ".png");
    EXPECT_TRUE(driver_.snapshot(file, 1)) << name;
  }
  // Waits a little longer than a screen transition, so that the next step finds the new screen as
  // the visible one.
  void tapText(const std::string& text) {
    ASSERT_TRUE(driver_.tapText(text)) << text;
    driver_.advance(0.3 + ViewController::kTransitionDuration);
  }
  // Gender is the index of the segment, not the stored value: index 1 ends up as "2" in the user
  // table. The form must already be visible, and the birthday is given with dashes.
  void fillForm(const std::string& name, int gender, const std::string& birthday) {
    auto form = std::dynamic_pointer_cast<AddRelationViewController>(driver_.visibleViewController());
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver_.typeInto(*form->nameField(), name));
    auto control = driver_.find<SegmentedControl>();
    ASSERT_TRUE(control && driver_.perform(*control, "choose", std::to_string(gender)));
    driver_.settle();
    // Choosing a gender may bring up an alert, which would cover the form, so it is answered
    // before the rows are tapped.
    if (driver_.currentAlert()) answerAlert("知道了");
    ASSERT_TRUE(tapRow({0, 3}));
    ASSERT_TRUE(tapRow({0, 2}));
    ASSERT_TRUE(driver_.perform(*form->datePicker(), "choose date", birthday));
  }
};

TEST_F(NewUserPathTest, OwnProfileAndTestThenMotherAddedAndTested) {
  signIn("0", "N", "0");
  openList();
  shoot("family-01-list-new-user");
  ASSERT_TRUE(tapRow({1, 0}));
  shoot("family-02-own-profile");
  fillForm("小美", 1, "1990-05-04");
  shoot("family-03-own-birthday");
  tapText(RelationFormViewController::kDoneChoosing);
  // Saved at once; the page asks for the test.
  EXPECT_EQ(alertTitle(), "提示");
  shoot("family-04-own-page-asks-for-test");
  ASSERT_TRUE(answerAlert("开始测试"));
  finishTest(3);
  auto own = std::dynamic_pointer_cast<TizhiResult>(driver_.visibleViewController());
  ASSERT_TRUE(own);
  shoot("family-05-own-result");
  // The type is taken from the result screen and not fixed in the test; the tables and the list
  // are then checked against it.
  const std::string ownType = own->result().tizhi;
  RowMap user = stored("user", {{"uid", "42"}});
  EXPECT_EQ(user["name"], "小美");
  // The date chosen as 1990-05-04 is stored as digits only.
  EXPECT_EQ(user["birthday"], "19900504");
  EXPECT_EQ(user["gender"], "2");
  EXPECT_EQ(user["tizhi"], ownType);
  // No city was chosen on the way, so both place fields hold the placeholder text.
  EXPECT_EQ(user["city"], "GPS定位");
  EXPECT_EQ(user["province"], "GPS定位");
  EXPECT_EQ(user["has_local_change"], "1");
  // The user's own test is stored under rid -1, while a relative's is stored under the rid of
  // their row in relations, as checked at the end.
  EXPECT_EQ(stored("exam", {{"uid", "42"}, {"rid", "-1"}})["tizhi"], ownType);

  // Back to the list, where adding a member starts; the page left behind belongs to the user's own
  // result.
  nav_->popToRootViewControllerAnimated(false);
  driver_.settle();
  ASSERT_TRUE(tapRow({0, 0}));
  shoot("family-06-add-member");
  fillForm("妈妈", 1, "1962-08-15");
  tapText(RelationFormViewController::kDoneChoosing);
  auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "妈妈");
  shoot("family-07-mother-page");
  ASSERT_TRUE(tapRow({0, 0}));
  finishTest(1);
  auto hers = std::dynamic_pointer_cast<TizhiResult>(driver_.visibleViewController());
  ASSERT_TRUE(hers);
  shoot("family-08-mother-result");
  const std::string herType = hers->result().tizhi;

  nav_->popToRootViewControllerAnimated(false);
  driver_.settle();
  // Both names have to be on the list without reopening it, so it must have picked up results
  // saved while other screens covered it.
  EXPECT_TRUE(driver_.hasText(*Tizhi::tizhiNameByTizhi(ownType)));
  EXPECT_TRUE(driver_.hasText(*Tizhi::tizhiNameByTizhi(herType)));
  EXPECT_TRUE(driver_.hasText("妈妈"));
  EXPECT_TRUE(driver_.hasText("小美"));
  EXPECT_NE(listTable().backgroundColor(), Color::rgb(240, 240, 240));
  shoot("family-09-list-both-types");
  RowMap mother = stored("relations", {{"name", "妈妈"}});
  EXPECT_EQ(mother["tizhi"], herType);
  EXPECT_EQ(mother["has_local_change"], "1");
  EXPECT_EQ(stored("exam", {{"uid", "42"}, {"rid", mother["rid"]}})["tizhi"], herType);
}

}  // namespace
}  // namespace tavemo
