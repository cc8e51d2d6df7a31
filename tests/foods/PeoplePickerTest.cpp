// The people picker inside the food list through the driver: who can be chosen, the row naming
// who cannot, the confirm button's states and positions, saving the choice, and the new user's
// invitation to the test.

#include "foods/FoodsListViewController.h"
#include "foods/PeoplePickerDataSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/controllers/NavigationController.h"
#include "tests/foods/FoodServerFixture.h"
#include "tests/foods/PickerPeople.h"

namespace tavemo::test {
namespace {

using namespace platform::ui;

// The tick box shows its two pictures; tapping it swaps them, with no colour or text on top.
TEST(PeoplePickerTickBox, WearsItsPicturesInBothStates) {
  TestEnvironment env;
  CheckBoxTableViewCell cell;
  Button& box = *cell.checkBox();
  auto unticked = box.backgroundImageForState(ControlStateNormal);
  auto ticked = box.backgroundImageForState(ControlStateSelected);
  // Both pictures are checked for existence first, because one missing picture would also count as
  // different from the other.
  ASSERT_TRUE(unticked);
  ASSERT_TRUE(ticked);
  EXPECT_NE(unticked, ticked);
  // A new box is unticked, so the first tap must select it and the second must clear it again.
  // That is why the expected states run true, then false.
  for (bool expected : {true, false}) {
    box.sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(box.isSelected(), expected);
    EXPECT_EQ(box.currentBackgroundImage(), expected ? ticked : unticked);
    EXPECT_EQ(box.currentTitle(), "");
    EXPECT_EQ(box.backgroundColor().a, 0);
  }
}

class PeoplePickerTest : public FoodServerFixture {
 protected:
  std::shared_ptr<FoodsListViewController> openPicker() {
    auto screen = FoodsListViewController::create(18, true);
    window->setRootViewController(std::make_shared<NavigationController>(screen));
    driver.settle();
    return screen;
  }
};

TEST_F(PeoplePickerTest, TicksSavesAndNamesWhoCannotBeChosen) {
  signIn("B", true);
  // The arguments are rid, name, tizhi, diseases and beloved. 妈妈 starts chosen through beloved "1"
  // and 爸爸 starts unchosen. 小明 has tizhi "N", which keeps him out of the available list and puts
  // his name in the row below it.
  addMember("7", "妈妈", "A", "0", "1");
  addMember("8", "爸爸", "C", "1,6", "0");
  addMember("9", "小明", "N", "", "0");
  auto screen = openPicker();
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); })) << "the first answer, for me and 妈妈";
  auto& picker = screen->peoplePicker();
  auto table = screen->tableView();
  ASSERT_TRUE(picker.isShowed());
  // The signed-in user, 妈妈 and 爸爸 make three. 小明 is left out, and the fourth row of section 1 is
  // the one that names him.
  ASSERT_EQ(picker.availableList().size(), 3u);
  ASSERT_EQ(table->numberOfRowsInSection(1), 4) << "three people and the missing-people row";
  EXPECT_EQ(table->numberOfRowsInSection(FoodsListViewController::kFirstListSection), 0) << "no foods while open";

  std::vector<std::string> ticked;
  for (int row = 0; row < 3; ++row) {
    auto cell = std::dynamic_pointer_cast<CheckBoxTableViewCell>(table->cellForRowAtIndexPath({1, row}));
    ASSERT_TRUE(cell);
    if (cell->checkBox()->isSelected()) ticked.push_back(cell->content()->text());
  }
  EXPECT_EQ(ticked.size(), 2u) << "me and 妈妈";
  EXPECT_TRUE(driver.hasText("平和质")) << "a disease list of 0 shows only the type";
  EXPECT_TRUE(driver.showsText("，高血压")) << "diseases follow the type";
  EXPECT_TRUE(driver.showsText("小明"));
  // While somebody is missing, the confirm row is 50 high with the button at its top. With
  // everybody available the values are 80 and 22, as the next test checks.
  EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).height, 50);
  EXPECT_EQ(picker.confirmButton()->frame().y, 0);

  // Untick everybody: confirming is not possible.
  for (int row = 0; row < 3; ++row) {
    auto cell = std::dynamic_pointer_cast<CheckBoxTableViewCell>(table->cellForRowAtIndexPath({1, row}));
    // Only ticked rows are tapped, since a tap on an unticked row would choose that person
    // instead.
    if (cell->checkBox()->isSelected()) {
      ASSERT_TRUE(driver.tapRow(*table, {1, row}));
    }
  }
  EXPECT_FALSE(picker.confirmButton()->isEnabled());
  EXPECT_DOUBLE_EQ(picker.confirmButton()->alpha(), 0.4);
  // Called directly because the button is disabled by now. The method itself has to refuse an
  // empty choice and leave the picker open.
  picker.doConfirm();
  EXPECT_TRUE(picker.isShowed()) << "nobody ticked: nothing happens";

  // The row is looked up by name, so the test does not depend on the order of the list. If nobody
  // matches, -1 stops the test before it is used as a row.
  int dad = -1;
  for (int row = 0; row < 3; ++row)
    if (picker.availableList()[row]->name() == "爸爸") dad = row;
  ASSERT_GE(dad, 0);
  ASSERT_TRUE(driver.tapRow(*table, {1, dad}));
  ASSERT_TRUE(picker.confirmButton()->isEnabled());
  // Opening the screen has already asked for advice, so the new request is measured as a
  // difference from this count.
  int before = callsOf("tavemo.food.getAdvices");
  ASSERT_TRUE(driver.tap(picker.confirmButton()));
  EXPECT_FALSE(picker.isShowed());
  // 爸爸 goes from "0" to "1" in the store. 妈妈 was unticked above, so confirming must also take her
  // "1" back to "0".
  EXPECT_EQ(belovedOf("8"), "1");
  EXPECT_EQ(belovedOf("7"), "0");
  // The end of the string, "C,1,6", is the type and the diseases 爸爸 was stored with.
  EXPECT_EQ(picker.stringForRequest(), "1,C,1,6");
  EXPECT_TRUE(driver.showsText("为爸爸")) << "the summary names the new choice";
  ASSERT_TRUE(waitFor([&] { return !screen->isLoadingData(); }));
  EXPECT_EQ(callsOf("tavemo.food.getAdvices"), before + 1);
  EXPECT_FALSE(screen->listDataSource().empty()) << "the list is asked again for the new people";
}

TEST_F(PeoplePickerTest, EverybodyAvailableMovesTheConfirmButtonDown) {
  signIn("B", true);
  // Type A with no diseases is enough to be available, so the two rows are the user and 妈妈.
  addMember("7", "妈妈", "A", "", "1");
  auto screen = openPicker();
  auto table = screen->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(1), 2) << "no missing-people row";
  EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).height, 80);
  // The confirm row's cell is asked for before the button's position in it is read.
  table->cellForRowAtIndexPath({2, 0});
  EXPECT_EQ(screen->peoplePicker().confirmButton()->frame().y, 22);
}

TEST_F(PeoplePickerTest, NewUserSeesTheTestInvitation) {
  dao::getInstance()->DBVersionUpdateTo("2");
  // The user is stored with tizhi "N" and has no family members, so there is nobody the picker
  // could offer.
  ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"tizhi", "N"}, {"birthday", "0"}}), 0);
  ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
  // Declared before the observer, so the counter outlives the handle whose block refers to it.
  int closes = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      PeoplePickerDataSource::kCloseScene, [&](const platform::Notification&) { ++closes; });
  // Unlike openPicker(), this leaves out the second argument, so the picker opens only because
  // nobody is chosen.
  auto screen = FoodsListViewController::create(18);
  window->setRootViewController(std::make_shared<NavigationController>(screen));
  driver.settle();
  auto table = screen->tableView();
  ASSERT_TRUE(screen->peoplePicker().showsGuide());
  ASSERT_TRUE(screen->peoplePicker().isShowed()) << "nobody chosen: the picker opens by itself";
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height, 250);
  EXPECT_EQ(table->numberOfRowsInSection(2), 0);
  // Without a chosen person there is nothing to ask advice for, so the server must not have been
  // called.
  EXPECT_EQ(callsOf("tavemo.food.getAdvices"), 0);
  ASSERT_TRUE(driver.tapText(platform::localizedString("PeoplePickerDataSource.guideClose")));
  EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace tavemo::test
