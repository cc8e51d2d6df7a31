// The driver finds what a control can do through the verbs it offers, not through its class.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

using DriverActionTest = tavemo::test::OnScreenTest;

// A control from outside the toolkit adds its own verb in its own class.
class Dial : public View {
 public:
  // The dial lies below the other controls, the lowest of which ends at y 140, so no two frames in
  // the test overlap.
  Dial() : View(Rect{0, 300, 100, 100}) {}
  DriverActions driverActions() override {
    // The handler keeps a plain pointer to the dial, so a returned list must not be used after the
    // dial is gone. Returning false is how a verb refuses its value, and perform passes that on to
    // the caller.
    return {{"turn to", [this](DriverInput& input, const std::string& value) {
               auto n = parseDriverInt(value);
               // The value is checked before anything is stored, so a refused one such as "far"
               // leaves the position as it was.
               if (!n) return false;
               position = *n;
               return true;
             }}};
  }
  int position = 0;
};

// Compares the verbs each control lists, then performs some that must be refused: either the
// control has no such verb, or the verb cannot use the value.
TEST_F(DriverActionTest, ControlsOfferTheirVerbsAndUnknownVerbsOrValuesAreRefused) {
  auto button = add(std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 100, 40}));
  auto field = add(std::make_shared<TextField>(Rect{0, 50, 200, 40}));
  auto segments = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"没有", "很少", "有时"}, Rect{0, 100, 300, 40}));
  auto dial = add(std::make_shared<Dial>());

  struct Case {
    View* view;
    std::vector<std::string> verbs;
  };
  // Whole lists are compared, so the order of the verbs counts as well as their names. The
  // screen's plain view stands for anything that offers no verbs.
  for (const Case& c : std::vector<Case>{{button.get(), {"tap"}},
                                         {field.get(), {"tap", "type", "clear"}},
                                         {segments.get(), {"tap", "choose"}},
                                         {dial.get(), {"turn to"}},
                                         {screen->view().get(), {}}})
    EXPECT_EQ(driver.actionNames(*c.view), c.verbs) << c.view->className();

  // A button has no "choose" at all. The segments have it, but three titles give indices 0 to 2,
  // so "3" is one past the end, and the title after it belongs to no segment.
  EXPECT_FALSE(driver.perform(*button, "choose", "1"));
  EXPECT_FALSE(driver.perform(*segments, "choose", "3"));
  EXPECT_FALSE(driver.perform(*segments, "choose", "总是"));
  EXPECT_FALSE(driver.perform(*dial, "turn to", "far"));
  EXPECT_TRUE(driver.perform(*dial, "turn to", "7"));
  EXPECT_EQ(dial->position, 7);
}

TEST_F(DriverActionTest, VerbsActThroughTouchesAsAPersonWould) {
  auto field = add(std::make_shared<TextField>(Rect{0, 50, 200, 40}));
  auto segments = add(std::make_shared<SegmentedControl>(std::vector<std::string>{"没有", "很少", "有时"}, Rect{0, 100, 300, 40}));
  // Gets the selected index on every value change, so it shows both what was chosen and how many
  // changes were announced.
  std::vector<int> chosen;
  segments->addTarget(ControlEventValueChanged,
                      [&](Control& c) { chosen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); });

  // A value may be an index or a title: "2" picks the third segment and the title picks the
  // second, which leaves 2 and then 1 in the list.
  ASSERT_TRUE(driver.perform(*segments, "choose", "2"));
  ASSERT_TRUE(driver.perform(*segments, "choose", "很少"));
  EXPECT_EQ(chosen, (std::vector<int>{2, 1}));

  ASSERT_TRUE(driver.perform(*field, "type", "王小明"));
  // Text alone could have been set directly; holding first responder shows the field was also
  // given focus.
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(field->text(), "王小明");

  // Something lying over the control takes the finger: the verb fails, nothing changes.
  auto cover = add(std::make_shared<View>(Rect{0, 90, 320, 60}));
  // The cover spans y 90 to 150 across the full width and the segments only 100 to 140, so no
  // point of them is left for a finger to reach.
  EXPECT_FALSE(driver.perform(*segments, "choose", "0"));
  EXPECT_EQ(chosen.size(), 2u);
}

class Rows : public TableViewController {
 public:
  int numberOfRowsInSection(TableView&, int) override { return 30; }
  // A new cell is built on every call, and its button points back at this controller, which must
  // therefore outlive the cells.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath ip) override {
    auto cell = std::make_shared<TableViewCell>();
    cell->textLabel()->setText("第" + std::to_string(ip.row) + "行");
    // A button on the right half of each row, which a row tap must miss.
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect{160, 0, 160, 44});
    button->addTarget(ControlEventTouchUpInside, [this](Control&) { ++buttonTaps; });
    cell->contentView()->addSubview(button);
    return cell;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath ip) override { selected.push_back(ip.row); }
  std::vector<int> selected;
  int buttonTaps = 0;
};

// Row choices and button taps are recorded apart, so a tap that lands on the wrong half of a row
// shows up as a button tap and a missing selection.
TEST_F(DriverActionTest, ATableChoosesARowOutOfViewByScrollingToItAndMissingItsButtons) {
  auto rows = std::make_shared<Rows>();
  show(rows);
  auto table = rows->tableView();
  // The value is section, then row. The positive offset checked below proves that the table
  // scrolled to reach row 25.
  ASSERT_TRUE(driver.perform(*table, "choose row", "0,25"));
  EXPECT_EQ(rows->selected, std::vector<int>{25});
  EXPECT_EQ(rows->buttonTaps, 0);
  EXPECT_GT(table->contentOffset().y, 0);
  // The cell's own verb does the same.
  auto cell = table->cellForRowAtIndexPath({0, 24});
  ASSERT_TRUE(cell);
  ASSERT_TRUE(driver.perform(*cell, "tap"));
  EXPECT_EQ(rows->selected, (std::vector<int>{25, 24}));

  // With 30 rows the last index is 29, so row 30 is refused, and so is a section the table does
  // not have.
  EXPECT_FALSE(driver.perform(*table, "choose row", "0,30"));
  EXPECT_FALSE(driver.perform(*table, "choose row", "1,0"));
  EXPECT_TRUE(driver.perform(*table, "scroll to", "0,0"));
  EXPECT_EQ(table->contentOffset().y, 0);
}

// Alerts and sheets report into one list, so a single comparison checks the clicks of both and
// their order.
class Clicks : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  void alertViewClickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
  void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override { clicked.push_back(index); }
  std::vector<int> clicked;
};

TEST_F(DriverActionTest, AlertsAndSheetsChooseAButtonByIndexOrTitle) {
  auto clicks = std::make_shared<Clicks>();
  auto alert = std::make_shared<AlertView>("有新版本", "", clicks, std::optional<std::string>("取消"),
                                           std::vector<std::string>{"去看看"});
  EXPECT_FALSE(driver.perform(*alert, "choose button", "1"));  // not shown yet
  alert->show();
  driver.settle();
  // The cancel title has index 0 and the other titles follow it, so choosing this title reports 1.
  ASSERT_TRUE(driver.perform(*alert, "choose button", "去看看"));
  auto sheet = std::make_shared<ActionSheet>("确定要放弃吗？", clicks, std::optional<std::string>("继续答题"),
                                             std::optional<std::string>("我放弃"), std::vector<std::string>{});
  sheet->showInView(screen->view());
  driver.settle();
  // Two titles and an empty list of others give indices 0 and 1, so 2 is refused and adds nothing
  // to the clicks.
  EXPECT_FALSE(driver.perform(*sheet, "choose button", "2"));
  ASSERT_TRUE(driver.perform(*sheet, "choose button", "1"));
  EXPECT_EQ(clicks->clicked, (std::vector<int>{1, 1}));
  EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
}  // namespace platform::ui
