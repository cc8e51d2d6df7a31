// The add and edit forms through the driver: the name checks with their messages, quiet and
// loud saves, both pickers, the one-time gender warning, the user's gender change by retest,
// and stored values the form cannot read.

#include "family/AddRelationViewController.h"
#include "family/EditRelationViewController.h"
#include "family/RelationsDetailViewController.h"
#include "platform/foundation/Clock.h"
#include "tests/family/FamilyFixture.h"

namespace tavemo {
namespace {

using namespace platform::ui;

// SetUp signs in a user with a birthday and a type, so the list's add row leads to the form and
// not to an alert. The helpers act on whatever screen the driver shows, so order counts: open the
// form first, then fill the fields, then tap a button.
class RelationFormScreensTest : public test::FamilyFixture {
 protected:
  void SetUp() override { signIn("19800101", "A"); }

  // Null when the visible screen is not a form. typeName uses the result unchecked, so it may run
  // only while a form is on screen.
  std::shared_ptr<RelationFormViewController> form() const {
    return std::dynamic_pointer_cast<RelationFormViewController>(driver_.visibleViewController());
  }
  // Opens the add screen from the list's add row.
  std::shared_ptr<AddRelationViewController> openAdd() {
    openList();
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. Callers check the returned pointer with ASSERT_TRUE instead.
    EXPECT_TRUE(tapRow({0, 0}));
    return std::dynamic_pointer_cast<AddRelationViewController>(driver_.visibleViewController());
  }
  void tapButton(const std::string& title) {
    ASSERT_TRUE(driver_.tapText(title)) << title;
    // Waits for a picker's slide and a screen change one after the other, since a tap may cause
    // both. With less time the next check could still see the old screen.
    driver_.advance(RelationFormViewController::kSlideDuration + ViewController::kTransitionDuration);
  }
  // The index counts from 0 while the stored gender counts from 1: chooseGender(0) ends up as "1"
  // and chooseGender(1) as "2".
  void chooseGender(int index) {
    auto control = driver_.find<SegmentedControl>();
    ASSERT_TRUE(control && driver_.perform(*control, "choose", std::to_string(index)));
    driver_.settle();
  }
  // Gender, birthday and place, leaving the name to the test; each "完成选择" tries a quiet save.
  void fillAllButName() {
    chooseGender(1);
    // Choosing a gender for a new member brings up the one-time warning, which has to be answered
    // before the rows are tapped. The test on currentAlert lets the helper also work where no
    // warning comes.
    if (driver_.currentAlert()) answerAlert("知道了");
    ASSERT_TRUE(tapRow({0, 2}));
    // The picker is closed without being moved, so the form takes the day it starts on, 30 years
    // before now. The place row below works the same way and leaves 北京 as both province and city.
    tapButton(RelationFormViewController::kDoneChoosing);
    ASSERT_TRUE(tapRow({0, 3}));
    tapButton(RelationFormViewController::kDoneChoosing);
  }
  void typeName(const std::string& name) {
    auto field = form()->nameField();
    ASSERT_TRUE(driver_.typeInto(*field, name));
  }
};

TEST_F(RelationFormScreensTest, NameLengthAndDuplicateChecks) {
  // Ids from the server, apart from the device's local ids counted from 1000.
  addMember("17", "妈妈", "19550302", "C");
  // The table fixes the length limit from both sides: 18 Chinese characters pass and 19 are
  // refused, 9 emoji pass and 10 are refused. That fits a count in UTF-16 units, where an emoji
  // takes two: 9 * 2 = 18 passes, 10 * 2 = 20 does not. The last name has quotes, a semicolon and
  // dashes, which must reach the database and come back unchanged.
  struct Case {
    std::string name;
    const char* title;  // "" when saved
    // Empty for the length refusals too, whose whole text stands in the title.
    const char* message;
  } cases[] = {
      {std::string(18 * 3, 'x').replace(0, 54, "一二三四五六七八九十一二三四五六七八"), "", ""},
      {"一二三四五六七八九十一二三四五六七八九", "名字太长了，取个短一点的吧。", ""},
      {std::string(200, 'a'), "名字太长了，取个短一点的吧。", ""},
      {"😀😀😀😀😀😀😀😀😀", "", ""},
      {"😀😀😀😀😀😀😀😀😀😀", "名字太长了，取个短一点的吧。", ""},
      {"妈妈", "错误", "妈妈已存在，是不是已经添加过了？"},
      {"我", "错误", "我已存在，是不是已经添加过了？"},
      {"O'Neil \"大\" ;--", "", ""},
  };
  // Members saved by one case stay stored during the next ones, so a name meant to be accepted may
  // appear in the table just once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto add = openAdd();
    ASSERT_TRUE(add);
    // The name comes last on purpose. Were it typed first, closing the second picker would
    // complete the form, the quiet save would store it, and "确定" would have nothing left to check.
    fillAllButName();
    typeName(c.name);
    tapButton("确定");
    if (*c.title) {
      EXPECT_EQ(alertTitle(), c.title);
      EXPECT_EQ(driver_.currentAlert()->message(), c.message);
      EXPECT_EQ(alertButtons(), "知道了");
      answerAlert("知道了");
      // Refused: the form stays with what was typed, nothing stored.
      EXPECT_EQ(driver_.visibleViewController(), add);
      EXPECT_EQ(add->nameField()->text(), c.name);
      // stored() is expected to give a map with a "rows" key when no row matches, so a refused new
      // name counts 1 + 0. 妈妈 has had her row since the start of the test, so the key is absent
      // and the sum is 0 + 1.
      EXPECT_EQ(stored("relations", {{"name", c.name}, {"uid", "42"}}).count("rows") + (c.name == "妈妈"), 1u);
    } else {
      EXPECT_EQ(driver_.currentAlert(), nullptr) << alertTitle();
      auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
      ASSERT_TRUE(page);
      // A successful save replaces the form with the new member's page, so the title proves both
      // the save and the move.
      EXPECT_EQ(page->title(), c.name);
      RowMap member = stored("relations", {{"name", c.name}});
      EXPECT_EQ(member["uid"], "42");
      EXPECT_EQ(member["gender"], "2");
      EXPECT_EQ(member["province"], "北京");
      EXPECT_EQ(member["city"], "北京");
      EXPECT_EQ(member["has_local_change"], "1");
      // The untouched picker's start day. The clock is a manual one that starts on 2026-01-01, so
      // the expected day is 1996-01-01 and does not depend on when the test is run.
      EXPECT_EQ(member["birthday"], dayText(RelationForm::yearsBefore(platform::Clock::currentTime(), 30)));
      EXPECT_GE(intValue(member["rid"]), 1000);
    }
    // Takes this case's screens off the window, so that the next openAdd begins with a list of its
    // own.
    show(nullptr);
  }
}

TEST_F(RelationFormScreensTest, QuietSavesNeverAlertAndACompleteFormIsSavedAtDoneChoosing) {
  auto add = openAdd();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->title(), "添加新关系");
  EXPECT_EQ(add->placeText(), "点击设置");
  EXPECT_EQ(add->birthdayText(), "点击选择");
  typeName("小明");
  // Return tries a quiet save. With gender, birthday and place still missing it must fail without
  // a word, while "确定" on the same form names the problem.
  ASSERT_TRUE(driver_.pressReturn());
  EXPECT_EQ(driver_.currentAlert(), nullptr);
  tapButton("确定");
  EXPECT_EQ(alertTitle(), "信息填写不完整，请完善后继续。");
  answerAlert("知道了");

  chooseGender(0);
  // The warning follows the first choice whichever gender it is; here it is index 0, elsewhere
  // index 1.
  answerAlert("知道了");
  ASSERT_TRUE(tapRow({0, 3}));
  tapButton(RelationFormViewController::kDoneChoosing);
  EXPECT_EQ(driver_.currentAlert(), nullptr);
  // The birthday is still missing, so closing the place picker saves nothing and the form stays.
  EXPECT_EQ(driver_.visibleViewController(), add);
  ASSERT_TRUE(tapRow({0, 2}));
  EXPECT_TRUE(add->isDatePickerOpen());
  EXPECT_TRUE(driver_.hasText(RelationFormViewController::kDoneChoosing));
  // While a picker is open the bar offers "完成选择" and no "取消", so the choice has to be closed
  // before the form can be left.
  EXPECT_FALSE(driver_.hasText("取消"));
  // The birthday was the last gap. Closing its picker therefore saves the member and opens the
  // page, with no tap on "确定".
  tapButton(RelationFormViewController::kDoneChoosing);
  auto page = std::dynamic_pointer_cast<RelationsDetailViewController>(driver_.visibleViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "小明");
  EXPECT_EQ(stored("relations", {{"name", "小明"}})["gender"], "1");
}

TEST_F(RelationFormScreensTest, BirthdayPickerRangeAndTheOneTimeGenderWarning) {
  auto add = openAdd();
  ASSERT_TRUE(add);
  const TimePoint now = platform::Clock::currentTime();
  auto picker = add->datePicker();
  // The range follows the clock: from 2026-01-01 it runs from 1926-01-01 to 2010-01-01, and the
  // picker starts at 1996-01-01.
  EXPECT_EQ(picker->minimumDate(), RelationForm::yearsBefore(now, 100));
  EXPECT_EQ(picker->maximumDate(), RelationForm::yearsBefore(now, 16));
  EXPECT_EQ(dayText(picker->date()), dayText(RelationForm::yearsBefore(now, 30)));
  ASSERT_TRUE(tapRow({0, 2}));
  // Opening the row already fills it with the picker's day, before anything is chosen.
  EXPECT_EQ(add->birthdayText(), RelationForm::birthdayText(picker->date()));
  // The manual clock starts on 2026-01-01.
  EXPECT_FALSE(driver_.perform(*picker, "choose date", "2012-06-01"));
  // The driver's value is in year-month-day form with leading zeros, so comparing the strings
  // compares the dates. A refused day must leave the picker inside its range.
  EXPECT_LE(picker->driverValue(), "2010-01-01");
  EXPECT_FALSE(driver_.perform(*picker, "choose date", "1920-06-01"));
  EXPECT_GE(picker->driverValue(), "1926-01-01");
  // Both ends of the range belong to it: the exact 16-year and 100-year days are accepted.
  EXPECT_TRUE(driver_.perform(*picker, "choose date", "2010-01-01"));
  EXPECT_TRUE(driver_.perform(*picker, "choose date", "1926-01-01"));
  EXPECT_TRUE(driver_.perform(*picker, "choose date", "1970-05-04"));
  EXPECT_EQ(add->birthdayText(), "1970年05月04日");
  tapButton(RelationFormViewController::kDoneChoosing);

  chooseGender(1);
  EXPECT_EQ(alertTitle(), "提示");
  EXPECT_EQ(driver_.currentAlert()->message(), AddRelationViewController::kGenderWarning);
  answerAlert("知道了");
  chooseGender(0);
  EXPECT_EQ(driver_.currentAlert(), nullptr);
  EXPECT_EQ(add->editInfo().gender, "1");
  // The first choice set this flag, which is why the change to the other gender just above raised
  // no second alert.
  EXPECT_TRUE(add->isReminded());
}

TEST_F(RelationFormScreensTest, PlacePickerShowsACityEqualToItsProvinceOnceAndTheUserGetsTheLocationEntry) {
  auto add = openAdd();
  ASSERT_TRUE(add);
  // The 31 provinces of the region data. The user's own form further down has 32 entries, with
  // "GPS定位" put in front.
  EXPECT_EQ(add->provinces().size(), 31u);
  ASSERT_TRUE(tapRow({0, 3}));
  // Opening the row takes the first entry, 北京 with its city 北京, and the text shows the shared name
  // once instead of "北京 北京".
  EXPECT_EQ(add->placeText(), "北京");
  EXPECT_TRUE(driver_.hasText("北京"));
  auto picker = add->placePicker();
  // The driver's value is the column and the entry: column 0 holds provinces, column 1 the cities
  // of the chosen one. A new province also moves the city to its first entry, here 武汉, so no city
  // of the old province is left over.
  ASSERT_TRUE(driver_.perform(*picker, "choose", "0,湖北"));
  EXPECT_EQ(add->placeText(), "湖北 武汉");
  ASSERT_TRUE(driver_.perform(*picker, "choose", "1,天门"));
  EXPECT_EQ(add->placeText(), "湖北 天门");
  EXPECT_EQ(add->editInfo().province, "湖北");
  EXPECT_EQ(add->editInfo().city, "天门");
  // Opening the date picker closes this one.
  ASSERT_TRUE(tapRow({0, 2}));
  EXPECT_FALSE(add->isPlacePickerOpen());
  EXPECT_TRUE(add->isDatePickerOpen());
  show(nullptr);

  dao::getInstance()->deleteFrom("user");
  // Birthday "0" and type "N" stand for a profile with neither filled in. That makes the list's
  // own row open the completion form instead of the person's page.
  signIn("0", "N");
  openList();
  ASSERT_TRUE(tapRow({1, 0}));
  auto own = std::dynamic_pointer_cast<AddRelationViewController>(driver_.visibleViewController());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->provinces().size(), 32u);
  EXPECT_EQ(own->provinces().front(), "GPS定位");
  EXPECT_EQ(own->placeText(), "GPS定位");
  chooseGender(1);
  // The warning is meant for family members; the user's own form takes the gender without one.
  EXPECT_EQ(driver_.currentAlert(), nullptr);
}

TEST_F(RelationFormScreensTest, EditScreenGenderRows) {
  addMember("1001", "妈妈", "19550302", "C", "2");
  auto member = std::make_shared<Relations>();
  member->setupFromDB(stored("relations", {{"rid", "1001"}}));
  // The key decides whom the form edits: "relation" for a member, "user" for the signed-in person
  // further down. Title, name label and empty place text differ accordingly.
  auto edit = std::make_shared<EditRelationViewController>(PersonData{{"relation", member}});
  show(std::make_shared<NavigationController>(edit));
  EXPECT_EQ(edit->title(), "妈妈");
  EXPECT_EQ(edit->nameTitle(), "称呼：");
  EXPECT_EQ(edit->nameField()->text(), "妈妈");
  EXPECT_EQ(edit->birthdayText(), "1955年03月02日");
  EXPECT_EQ(edit->placeText(), "点击设置");
  EXPECT_TRUE(driver_.hasText("女"));
  // A member whose gender is stored cannot change it here, so the tap has no effect.
  ASSERT_TRUE(tapRow({0, 1}));
  EXPECT_EQ(driver_.currentAlert(), nullptr);
  show(nullptr);

  PersonData own{{"user", User::getInstance()}};
  // Has to run before the form is built, because the form takes its starting values from this
  // object.
  User::getInstance()->reloadAllUserData();
  edit = std::make_shared<EditRelationViewController>(own);
  show(std::make_shared<NavigationController>(edit));
  EXPECT_EQ(edit->title(), "修改信息");
  EXPECT_EQ(edit->nameTitle(), "名字：");
  EXPECT_EQ(edit->placeText(), "GPS定位");
  ASSERT_TRUE(tapRow({0, 1}));
  EXPECT_EQ(alertTitle(), "提示");
  // The alert offers the opposite of the stored gender. The user is stored as "1", so the offer is
  // 女.
  EXPECT_EQ(alertButtons(), "取消|修改为：女");
  ASSERT_TRUE(answerAlert("修改为：女"));
  auto test = std::dynamic_pointer_cast<TizhiTest>(driver_.visibleViewController());
  ASSERT_TRUE(test);
  // The test runs with the new gender although nothing is stored yet. The change counts once the
  // test is finished.
  EXPECT_EQ(test->gender(), 2);
  abandonTest();
  EXPECT_EQ(alertTitle(), "未完成性别修改");
  answerAlert("知道了");
  // Giving up the test drops the change as a whole, so gender and type cannot drift apart.
  EXPECT_EQ(stored("user", {{"uid", "42"}})["gender"], "1");

  ASSERT_TRUE(tapRow({0, 1}));
  ASSERT_TRUE(answerAlert("修改为：女"));
  finishTest(0);
  EXPECT_EQ(alertTitle(), "性别已修改成功");
  EXPECT_EQ(driver_.currentAlert()->message(), "轻按右上角的完成后，去看看新的测试结果吧。");
  answerAlert("好");
  RowMap user = stored("user", {{"uid", "42"}});
  EXPECT_EQ(user["gender"], "2");
  // The user's own result is stored under rid "-1", whereas a member's carries the member's id.
  RowMap exam = stored("exam", {{"uid", "42"}, {"rid", "-1"}});
  EXPECT_EQ(exam["gender"], "2");
  EXPECT_EQ(exam["tizhi"], user["tizhi"]);
  EXPECT_TRUE(driver_.hasText("女"));
}

TEST_F(RelationFormScreensTest, AMemberStoredWithoutAGenderChoosesItOnceOnTheEditScreen) {
  ASSERT_GT(dao::getInstance()->insertInto("relations", {{"uid", "42"}, {"rid", "100001"}, {"name", "外婆"},
                                                         {"birthday", "19400203"}, {"tizhi", "C"}, {"gender", "0"},
                                                         {"province", "湖北"}, {"city", "武汉"}, {"status", "1"}}),
            0);
  auto member = std::make_shared<Relations>();
  member->setupFromDB(stored("relations", {{"rid", "100001"}}));
  auto edit = std::make_shared<EditRelationViewController>(PersonData{{"relation", member}});
  // The blank root gives "完成" a screen to go back to. With the form as root it could not be left,
  // and the check for a changed visible screen would fail.
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  show(nav);
  nav->pushViewController(edit, false);
  driver_.settle();
  // Gender "0" reads as not chosen, so the row shows the missing text and "完成" refuses the form as
  // incomplete.
  EXPECT_TRUE(driver_.hasText(EditRelationViewController::kGenderMissing));
  EXPECT_FALSE(driver_.hasText("女"));
  tapButton("完成");
  EXPECT_EQ(alertTitle(), "信息填写不完整，请完善后继续。");
  answerAlert("知道了");
  EXPECT_TRUE(driver_.hasText(EditRelationViewController::kGenderMissing));

  // Cancelled, then chosen: the row shows the choice and does nothing after that.
  ASSERT_TRUE(tapRow({0, 1}));
  EXPECT_EQ(alertTitle(), "选择性别");
  EXPECT_EQ(alertButtons(), "取消|男|女");
  ASSERT_TRUE(answerAlert("取消"));
  EXPECT_TRUE(driver_.hasText(EditRelationViewController::kGenderMissing));
  ASSERT_TRUE(tapRow({0, 1}));
  ASSERT_TRUE(answerAlert("男"));
  EXPECT_FALSE(driver_.hasText(EditRelationViewController::kGenderMissing));
  EXPECT_TRUE(driver_.hasText("男"));
  ASSERT_TRUE(tapRow({0, 1}));
  // From here on the row behaves as for a member stored with a gender, even though the choice has
  // not been saved yet.
  EXPECT_EQ(driver_.currentAlert(), nullptr);

  tapButton("完成");
  EXPECT_EQ(driver_.currentAlert(), nullptr);
  EXPECT_NE(driver_.visibleViewController(), edit);
  RowMap row = stored("relations", {{"rid", "100001"}});
  EXPECT_EQ(row["gender"], "1");
  EXPECT_EQ(row["has_local_change"], "1");
}

TEST_F(RelationFormScreensTest, StoredValuesTheFormCannotReadAreKept) {
  ASSERT_GT(dao::getInstance()->insertInto("relations", {{"uid", "42"}, {"rid", "1001"}, {"name", "外公"},
                                                         {"birthday", "19x0-3-2"}, {"tizhi", "A"}, {"gender", "1"},
                                                         {"province", "火星"}, {"city", "奥林帕斯"}, {"status", "1"}}),
            0);
  auto member = std::make_shared<Relations>();
  member->setupFromDB(stored("relations", {{"rid", "1001"}}));
  auto edit = std::make_shared<EditRelationViewController>(PersonData{{"relation", member}});
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  show(nav);
  nav->pushViewController(edit, false);
  driver_.settle();
  // "19x0-3-2" is no readable date, so the row looks unset and the form counts as incomplete. The
  // unknown place is shown as it was stored.
  EXPECT_EQ(edit->birthdayText(), "点击选择");
  EXPECT_EQ(edit->placeText(), "火星 奥林帕斯");
  tapButton("完成");
  EXPECT_EQ(alertTitle(), "信息填写不完整，请完善后继续。");
  answerAlert("知道了");
  // The refused save must not touch the row, or opening the form would be enough to lose the old
  // text.
  EXPECT_EQ(stored("relations", {{"rid", "1001"}})["birthday"], "19x0-3-2");

  // A birthday chosen: the quiet save keeps the place the region data does not know.
  ASSERT_TRUE(tapRow({0, 2}));
  ASSERT_TRUE(driver_.perform(*edit->datePicker(), "choose date", "1940-02-03"));
  tapButton(RelationFormViewController::kDoneChoosing);
  EXPECT_EQ(driver_.currentAlert(), nullptr);
  // Unlike the add form, the edit form stays open after a quiet save; "完成" is what closes it.
  EXPECT_EQ(driver_.visibleViewController(), edit);
  RowMap row = stored("relations", {{"rid", "1001"}});
  EXPECT_EQ(row["birthday"], "19400203");
  EXPECT_EQ(row["province"], "火星");
  EXPECT_EQ(row["city"], "奥林帕斯");
  EXPECT_EQ(row["gender"], "1");
  tapButton("完成");
  EXPECT_NE(driver_.visibleViewController(), edit);
}

}  // namespace
}  // namespace tavemo
