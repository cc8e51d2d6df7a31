/*
 * Checks a table view's layout, cell reuse, selection, deletion, section reloads and sticky
 * headers against a scripted model. Rows is data source and delegate at once: tests put texts and
 * options into it, fill() makes the table read them, and then taps, swipes or direct calls act on
 * the table. Results are read back as rectangles, visible texts and the logs Rows keeps. The table
 * works from the counts it last read, so a change to the model has to be followed by a matching
 * call on the table. ListScreen puts the same model behind a table view controller to test edit
 * mode.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/TableView.h"
#include "tests/support/ScreenTest.h"

namespace platform::ui {
namespace {

// Gives the form the event log is compared in: section 0, row 3 becomes "0,3".
std::string at(IndexPath ip) { return std::to_string(ip.section) + "," + std::to_string(ip.row); }

// Rows of texts, optional headers and heights; notes what the table asked and told.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::vector<std::string>> sections;
  std::map<int, std::string> headers;
  std::map<IndexPath, double> heights;
  std::map<int, std::shared_ptr<View>> headerViews;
  std::set<IndexPath> locked;  // rows that cannot be deleted
  bool refuseSelection = false;
  // Counts only cells built from new; a dequeued cell leaves it alone, so a count that stays level
  // while scrolling shows reuse.
  int cellsMade = 0;
  // Grows with each cell request, repeats included. Tests clear it after the first fill so that it
  // holds just the requests caused by the step under test.
  std::vector<IndexPath> asked;
  std::vector<std::string> events;

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRowsInSection(TableView&, int s) override { return static_cast<int>(sections[s].size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
      ++cellsMade;
    }
    // Set on new and reused cells alike, because a dequeued cell still carries the text of the row
    // it showed before.
    cell->textLabel()->setText(sections[ip.section][ip.row]);
    asked.push_back(ip);
    return cell;
  }
  std::optional<std::string> titleForHeaderInSection(TableView&, int s) override {
    auto it = headers.find(s);
    return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::shared_ptr<View> viewForHeaderInSection(TableView&, int s) override {
    auto it = headerViews.find(s);
    return it == headerViews.end() ? nullptr : it->second;
  }
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath ip) override {
    auto it = heights.find(ip);
    return it == heights.end() ? std::nullopt : std::optional<double>(it->second);
  }
  // Returning nothing vetoes the selection, while returning the path lets it go ahead.
  std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath ip) override {
    if (refuseSelection) return std::nullopt;
    return ip;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath ip) override { events.push_back("select " + at(ip)); }
  void didDeselectRowAtIndexPath(TableView&, IndexPath ip) override { events.push_back("deselect " + at(ip)); }
  bool canEditRowAtIndexPath(TableView&, IndexPath ip) override { return !locked.count(ip); }
  // The model loses the row before the table is told. In the other order the table would compare
  // its new count with a model that still has the old one, and a mismatch makes it reload instead
  // of removing the one row.
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, IndexPath ip) override {
    events.push_back("delete " + at(ip));
    sections[ip.section].erase(sections[ip.section].begin() + ip.row);
    table.deleteRowsAtIndexPaths({ip}, TableViewRowAnimation::Fade);
  }
};

class TableViewTest : public tavemo::test::ScreenTest {
 protected:
  // Runs before each test on a fresh fixture, so models and logs never carry over. The model is
  // still empty here; a test fills it and reloads when ready.
  void SetUp() override {
    screen = std::make_shared<ViewController>();
    show(screen);
    table = std::make_shared<TableView>(Rect{0, 0, 320, 416}, TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
  }
  // Replaces the whole model with equal sections whose texts name their original place: row 2 of
  // section 1 reads "第1组2". A text therefore still identifies its row after others have been
  // deleted. Headers, heights and header views must be set before this call, since its reload is
  // what makes the table read them.
  void fill(int sectionCount, int rowCount) {
    rows->sections.assign(sectionCount, {});
    for (int s = 0; s < sectionCount; ++s)
      for (int r = 0; r < rowCount; ++r) rows->sections[s].push_back("第" + std::to_string(s) + "组" + std::to_string(r));
    table->reloadData();
    driver.settle();
  }
  std::shared_ptr<ViewController> screen;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
};

TEST_F(TableViewTest, RowHeightsAndHeadersFromTheDelegateLayOutTheContent) {
  rows->heights[{0, 1}] = 80;
  rows->headers[1] = "第二组";
  auto custom = std::make_shared<View>(Rect{0, 0, 320, 40});
  rows->headerViews[2] = custom;
  fill(3, 3);
  // Row 0 takes the default 44 points, so row 1 starts at 44. Section 0 ends at 44 + 80 + 44 =
  // 168, where the next header begins.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{0, 44, 320, 80}));
  // A plain section without a title has no header; a titled one has the standard 22 points;
  // a header view without a height of its own keeps its frame's.
  EXPECT_EQ(table->rectForHeaderInSection(0).height, 0);
  EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 168, 320, 22}));
  // The header's 22 points come first: 168 + 22 = 190. Three default rows then end the section at
  // 190 + 132 = 322.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y, 190);
  EXPECT_EQ(table->rectForHeaderInSection(2), (Rect{0, 322, 320, 40}));
  EXPECT_EQ(table->contentSize().height, 322 + 40 + 3 * 44);
  EXPECT_TRUE(driver.hasText("第二组"));
  EXPECT_EQ(table->headerViewForSection(2), custom);
  // y 100 falls in row 1, which covers 44 to 124, while 170 falls in the header covering 168 to
  // 190.
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 100}), (IndexPath{0, 1}));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 170}), std::nullopt);  // a header, not a row
}

TEST_F(TableViewTest, GroupedSectionsHaveTheirOwnDefaultSpacing) {
  auto grouped = std::make_shared<TableView>(Rect{0, 0, 320, 416}, TableViewStyle::Grouped);
  grouped->setDataSource(rows);
  grouped->setDelegate(rows);
  screen->view()->addSubview(grouped);
  // Filled by hand because fill() reloads only the fixture's plain table, not this second one.
  rows->sections = {{"甲", "乙"}, {"丙"}};
  grouped->reloadData();
  driver.settle();
  EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}).y, 10);
  // Top margin 10, two rows of 44, bottom margin 10, then the second section's own top margin 10,
  // which makes 118.
  EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}).y, 10 + 88 + 10 + 10);
  auto first = grouped->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(first);
  // Rows of a grouped table lie inside the section's rounded box.
  EXPECT_GE(first->textLabel()->convertRect(first->textLabel()->bounds(), first.get()).x, 10);
}

TEST_F(TableViewTest, OnlyRowsInViewHaveCellsAndCellsThatScrollOutAreReused) {
  fill(1, 100);
  // At offset 0 ten rows show, the last starting at 396. Eleven is the ceiling because an
  // unaligned offset can cut a row at both edges: from 30 to 446, rows 0 to 10 show.
  int firstScreen = rows->cellsMade;
  EXPECT_LE(firstScreen, 11);  // 416 points of 44-point rows
  EXPECT_TRUE(driver.hasText("第0组0"));
  EXPECT_FALSE(driver.hasText("第0组20"));

  rows->asked.clear();
  // Jumps far enough that no row of the first screen remains. The window 2000 to 2416 touches rows
  // 45 to 54, as row 45 starts at 1980, and the rows jumped over must not be asked for.
  table->setContentOffset({0, 2000});
  driver.settle();
  // One extra cell is tolerated, but building a new screenful would exceed the limit.
  EXPECT_LE(rows->cellsMade, firstScreen + 1);
  auto visible = table->indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.front(), (IndexPath{0, 2000 / 44}));
  EXPECT_TRUE(driver.hasText("第0组50"));
  EXPECT_FALSE(driver.hasText("第0组0"));
  for (const auto& ip : rows->asked) EXPECT_GE(ip.row, 45);
}

TEST_F(TableViewTest, TappingRowsSelectsThemAndMovesTheSelection) {
  fill(1, 5);
  ASSERT_TRUE(driver.tapRow(*table, {0, 1}));
  ASSERT_TRUE(driver.tapRow(*table, {0, 3}));
  // The old row's deselection is reported before the new row's selection; the first tap has
  // nothing to deselect.
  EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0,1", "deselect 0,1", "select 0,3"}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

  // Deselecting in code tells the delegate nothing and is recorded when animated.
  table->deselectRowAtIndexPath({0, 3}, true);
  EXPECT_EQ(rows->events.size(), 3u);
  EXPECT_FALSE(table->indexPathForSelectedRow());
  ASSERT_TRUE(Animator::shared().last());
  EXPECT_EQ(Animator::shared().last()->name, "TableView.deselectRow");

  rows->refuseSelection = true;
  // The tap itself still lands, hence true. The veto only keeps it from becoming a selection, so
  // no event is logged either.
  ASSERT_TRUE(driver.tapRow(*table, {0, 2}));
  EXPECT_EQ(rows->events.size(), 3u);
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, SwipingARowOffersDeleteAndConfirmingCommitsIt) {
  rows->locked.insert({0, 0});
  fill(1, 3);
  // The driver reports false because canEditRowAtIndexPath turns this row down, so no button
  // appears.
  EXPECT_FALSE(driver.swipeToDelete(*table, {0, 0}));
  EXPECT_FALSE(table->rowShowingDeleteConfirmation());

  ASSERT_TRUE(driver.swipeToDelete(*table, {0, 1}));
  EXPECT_TRUE(driver.hasText("删除"));
  EXPECT_TRUE(rows->events.empty());  // a swipe is not a tap
  // A tap elsewhere only puts the button away.
  ASSERT_TRUE(driver.tapRow(*table, {0, 2}));
  EXPECT_FALSE(table->rowShowingDeleteConfirmation());
  EXPECT_TRUE(rows->events.empty());

  ASSERT_TRUE(driver.swipeToDelete(*table, {0, 1}));
  ASSERT_TRUE(driver.tapDeleteConfirmation(*table));
  // Exactly one event: neither the swipes nor the tap on the button counted as selecting a row.
  EXPECT_EQ(rows->events, (std::vector<std::string>{"delete 0,1"}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(driver.hasText("第0组1"));
  EXPECT_TRUE(driver.hasText("第0组2"));
  EXPECT_EQ(table->contentSize().height, 88);
}

TEST_F(TableViewTest, ADeleteThatDisagreesWithTheDataSourceReloadsInstead) {
  fill(1, 6);
  // Row 4 will lie past the end once four rows are left, so the reload also runs with a selection
  // whose index has no row any more.
  table->selectRowAtIndexPath(IndexPath{0, 4}, false, TableViewScrollPosition::None);
  rows->sections[0].erase(rows->sections[0].begin(), rows->sections[0].begin() + 2);  // two rows gone
  table->deleteRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Fade);        // but one reported
  driver.settle();
  // Six rows minus the one reported would be five, but the model has four. The model's count wins,
  // and texts 2 to 5 remain.
  EXPECT_EQ(table->numberOfRowsInSection(0), 4);
  EXPECT_EQ(table->visibleCells().size(), 4u);
  EXPECT_TRUE(driver.hasText("第0组5"));
  EXPECT_FALSE(driver.hasText("第0组0"));
}

TEST_F(TableViewTest, DeletingAboveTheSelectionKeepsTheSameRowSelected) {
  fill(1, 6);
  table->selectRowAtIndexPath(IndexPath{0, 4}, false, TableViewScrollPosition::None);
  rows->sections[0].erase(rows->sections[0].begin() + 1);
  table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
  // Index 4 moves down by one because the deleted index 1 lies before it. The text and the cell's
  // selected state show that the selection followed the row and not the number.
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "第0组4");
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
}

TEST_F(TableViewTest, ReloadingOneSectionAsksOnlyForItsRows) {
  fill(2, 3);
  // All six rows fit on screen, so the earlier section is spared because it was not reloaded, not
  // because it is out of view.
  rows->asked.clear();
  rows->sections[1][0] = "新的";
  table->reloadSections({1}, TableViewRowAnimation::Fade);
  driver.settle();
  // Without this, the loop below would pass on an empty log.
  ASSERT_FALSE(rows->asked.empty());
  for (const auto& ip : rows->asked) EXPECT_EQ(ip.section, 1);
  EXPECT_TRUE(driver.hasText("新的"));
  EXPECT_EQ(Animator::shared().last()->name, "TableView.reloadSections");
}

TEST_F(TableViewTest, PlainHeadersStayOnTopWhileTheirSectionScrollsUnderThem) {
  rows->headers = {{0, "一"}, {1, "二"}};
  fill(2, 20);
  table->setContentOffset({0, 300});
  driver.settle();
  auto header = table->headerViewForSection(0);
  ASSERT_TRUE(header);
  // The frame is in content coordinates, so staying at the top of the view means y equals the
  // scroll offset.
  EXPECT_EQ(header->frame().y, 300);
  EXPECT_TRUE(driver.hasText("一"));
  // Scrolled to the end of section 0, its header is pushed up by the next one's.
  double sectionEnd = table->rectForSection(0).maxY();
  // Section 0 is 22 + 20 * 44 = 902 high. At offset 892 a header resting at the top would reach
  // 914 and overlap the next one at 902, so it has to sit at 880.
  table->setContentOffset({0, sectionEnd - 10});
  driver.settle();
  EXPECT_EQ(table->headerViewForSection(0)->frame().maxY(), sectionEnd);
}

// A list screen with the standard edit button.
class ListScreen : public TableViewController {
 public:
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  void viewDidLoad() override { navigationItem()->setRightBarButtonItem(editButtonItem()); }
  int numberOfRowsInSection(TableView& t, int s) override { return rows->numberOfRowsInSection(t, s); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    return rows->cellForRowAtIndexPath(t, ip);
  }
  bool canEditRowAtIndexPath(TableView& t, IndexPath ip) override { return ip.row > 0; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle style, IndexPath ip) override {
    rows->commitEditingStyle(t, style, ip);
  }
};

TEST_F(TableViewTest, TheEditButtonTurnsOnDeleteControlsForEditableRows) {
  auto list = std::make_shared<ListScreen>();
  // Filled before the screen is shown, since nothing in this test reloads the table afterwards.
  list->rows->sections = {{"我", "妈妈", "爸爸"}};
  show(std::make_shared<NavigationController>(list));
  ASSERT_TRUE(driver.tapText("编辑"));
  EXPECT_TRUE(list->isEditing());
  EXPECT_TRUE(list->tableView()->isEditing());
  EXPECT_TRUE(driver.hasText("完成"));
  auto table = list->tableView();
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isEditing());
  auto mom = table->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(mom->isEditing());
  // The red control at the row's left brings up the delete button.
  Rect r = mom->convertRect(mom->bounds(), nullptr);
  ASSERT_TRUE(driver.tapAt({r.x + 15, r.y + r.height / 2}));
  ASSERT_TRUE(driver.tapDeleteConfirmation(*table));
  EXPECT_EQ(list->rows->sections[0], (std::vector<std::string>{"我", "爸爸"}));
  ASSERT_TRUE(driver.tapText("完成"));
  EXPECT_FALSE(table->isEditing());
  EXPECT_TRUE(driver.hasText("编辑"));
}

}  // namespace
}  // namespace platform::ui
