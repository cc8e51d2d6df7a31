/*
 * Lets a test walk through the family list and the questionnaire as a user would and then compare
 * what was stored. The account and member rows go into the store first, openList() then puts the
 * list on a navigation stack, and the remaining helpers act through the driver on the screen that
 * is on top. Helpers that set off a transition also run the clock past it, so the next call meets
 * the new screen.
 */
#pragma once
// The family list on a navigation stack for a signed-in account "42" whose own row the test
// chooses, with helpers to find rows, answer a whole questionnaire and read the store.

#include <string>

#include "account/Relations.h"
#include "account/User.h"
#include "constitution/TizhiTest.h"
#include "family/RelationsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "tests/support/ScreenTest.h"

namespace tavemo::test {

class FamilyFixture : public ScreenTest {
 protected:
  FamilyFixture() : ScreenTest(Store::Migrated) {}

  // Makes the account current and then gives it its row. The insert must return a number above
  // zero to count as done. Birthdays are stored as eight digits, such as 19900504.
  void signIn(const std::string& birthday, const std::string& tizhi, const std::string& gender = "1") {
    ASSERT_TRUE(User::setCurrentUserID("42", false, "me@example.com"));
    ASSERT_GT(dao::getInstance()->insertInto("user", {{"uid", "42"}, {"name", "我"}, {"birthday", birthday},
                                                      {"tizhi", tizhi}, {"gender", gender}}),
              0);
  }
  // The uid has to match the one in signIn(), since it ties the member to that account; rid tells
  // the members apart.
  void addMember(const std::string& rid, const std::string& name, const std::string& birthday,
                 const std::string& tizhi, const std::string& gender = "2", const std::string& diseases = "") {
    ASSERT_GT(dao::getInstance()->insertInto("relations", {{"uid", "42"}, {"rid", rid}, {"name", name},
                                                           {"birthday", birthday}, {"tizhi", tizhi},
                                                           {"gender", gender}, {"diseases", diseases},
                                                           {"status", "1"}}),
              0);
  }
  void openList() {
    list_ = std::make_shared<RelationsViewController>();
    nav_ = std::make_shared<platform::ui::NavigationController>(list_);
    show(nav_);
  }
  // Valid only after openList(), which creates list_.
  platform::ui::TableView& listTable() const { return *list_->tableView(); }
  // Taps a row of whatever table screen is on top and lets transitions finish.
  bool tapRow(platform::ui::IndexPath indexPath) {
    auto table = driver_.find<platform::ui::TableView>();
    // The outcome is kept before the clock runs, because the transition may take this table off
    // the screen.
    bool tapped = table && driver_.tapRow(*table, indexPath);
    driver_.advance(platform::ui::ViewController::kTransitionDuration);
    return tapped;
  }
  // Without an alert a readable text comes back, so a comparison fails with a clear message and
  // not on a null pointer.
  std::string alertTitle() const {
    auto alert = driver_.currentAlert();
    return alert ? alert->title() : "(no alert)";
  }
  std::string alertButtons() const {
    auto alert = driver_.currentAlert();
    if (!alert) return "(no alert)";
    std::string text;
    // The bar goes between titles only: buttons A and B give A|B.
    for (int i = 0; i < alert->numberOfButtons(); ++i) text += (i ? "|" : "") + alert->buttonTitleAtIndex(i);
    return text;
  }
  bool answerAlert(std::string_view button) {
    bool ok = driver_.tapAlertButton(button);
    driver_.advance(platform::ui::ViewController::kTransitionDuration);
    return ok;
  }

  // Answers all 60 questions of the questionnaire on top with `index` and submits.
  void finishTest(int index) {
    auto test = std::dynamic_pointer_cast<TizhiTest>(driver_.visibleViewController());
    ASSERT_TRUE(test);
    auto& table = *test->tableView();
    for (int row = 0; row < TizhiQuestionnaire::kQuestionCount; ++row) {
      // Rows are answered strictly in order, because only the current question and those already
      // answered offer a control. Each answer opens the next row.
      table.scrollToRowAtIndexPath({1, row}, platform::ui::TableViewScrollPosition::Middle, false);
      driver_.settle();
      const int tag = std::stoi(test->questionnaire().question(row)->id);
      auto control =
          driver_.find<platform::ui::SegmentedControl>([tag](const platform::ui::SegmentedControl& c) { return c.tag() == tag; });
      ASSERT_TRUE(control) << row;
      ASSERT_TRUE(driver_.perform(*control, "choose", std::to_string(index))) << row;
    }
    // An incomplete questionnaire would bring up an alert in place of a result, so this is checked
    // before submitting.
    ASSERT_TRUE(test->questionnaire().isComplete());
    table.scrollToRowAtIndexPath({2, 0}, platform::ui::TableViewScrollPosition::None, false);
    driver_.settle();
    auto cell = table.cellForRowAtIndexPath({2, 0});
    ASSERT_TRUE(cell);
    auto submit = driver_.find<platform::ui::Button>(
        [&](const platform::ui::Button& b) { return b.isDescendantOf(cell.get()); });
    ASSERT_TRUE(submit && driver_.tap(*submit));
    // Covers the wait after submitting and then two transitions, so that the questionnaire can
    // leave and the next screen arrive.
    driver_.advance(TizhiTest::kSubmitDelay + 2 * platform::ui::ViewController::kTransitionDuration);
  }
  // Gives up the questionnaire on top through its abandon sheet.
  void abandonTest() {
    auto exit = driver_.find<platform::ui::Button>([](const platform::ui::Button& b) {
      return b.currentImage() && b.currentImage()->name() == "testExitButton.png";
    });
    ASSERT_TRUE(exit && driver_.tap(*exit));
    ASSERT_TRUE(driver_.tapSheetButton("我放弃"));
    driver_.advance(2 * platform::ui::ViewController::kTransitionDuration);
  }

  // Returns the row only when exactly one matches. Otherwise the map holds just the number of
  // matches, so two rows give rows = 2, and a stray duplicate cannot pass for the expected row.
  RowMap stored(const std::string& table, const ValueMap& where) const {
    Rows rows = dao::getInstance()->selectFrom(table, where);
    return rows.size() == 1 ? rows.front() : RowMap{{"rows", std::to_string(rows.size())}};
  }

  // Another name for the base class's driver. Being a reference, it stays usable for non-const
  // calls inside const helpers such as alertTitle().
  platform::ui::UIDriver& driver_ = driver;
  std::shared_ptr<RelationsViewController> list_;
  std::shared_ptr<platform::ui::NavigationController> nav_;
};

}  // namespace tavemo::test
