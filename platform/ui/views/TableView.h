#pragma once
// A list of rows in sections, plain or grouped: heights, headers and footers from the
// delegate, cells from the data source (made only for the rows in view, reused by
// identifier), selection, swipe-to-delete and edit mode, reloads of all or some sections.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/views/IndexPath.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableViewCell.h"

namespace platform::ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
  virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, int section) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView& tableView, int section) { return std::nullopt; }
  // Rows that answer true can be swiped to delete and show the delete control in edit mode.
  virtual bool canEditRowAtIndexPath(TableView& tableView, IndexPath indexPath) { return false; }
  virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, IndexPath indexPath) {}
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Nothing: the table's own default (rowHeight, the section header and footer heights).
  virtual std::optional<double> heightForRowAtIndexPath(TableView& tableView, IndexPath indexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeaderInSection(TableView& tableView, int section) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView& tableView, int section) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int section) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& tableView, int section) { return nullptr; }
  virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, IndexPath indexPath) {}
  // Answer another row to select it instead, or nothing to select none.
  virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) { return indexPath; }
  virtual void didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {}
  virtual void accessoryButtonTappedForRowWithIndexPath(TableView& tableView, IndexPath indexPath) {}
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& tableView,
                                                                                      IndexPath indexPath) {
    return std::nullopt;
  }
  virtual void willBeginEditingRowAtIndexPath(TableView& tableView, IndexPath indexPath) {}
  virtual void didEndEditingRowAtIndexPath(TableView& tableView, IndexPath indexPath) {}
};

class TableView : public ScrollView {
 public:
  static constexpr double kDefaultRowHeight = 44;

  explicit TableView(TableViewStyle style = TableViewStyle::Plain);
  TableView(const Rect& frame, TableViewStyle style);
  ~TableView() override;

  TableViewStyle style() const { return style_; }

  // Neither is retained. Setting the delegate also makes it the scroll delegate.
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);
  // Over the whole table, behind the rows; it does not scroll.
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  // Above the first section and below the last; they scroll with the rows.
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  // A table that reports taps passes every tap on it (on a row or not) first to the screen
  // that owns it, the next responder of its superview, and then handles it as usual.
  bool reportsTapsToOwner() const { return reportsTaps_; }
  void setReportsTapsToOwner(bool reports) { reportsTaps_ = reports; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

  // Cells of the rows in view ask for one of these first.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

  // Reloads. Selection is cleared by reloadData, as the phone's tables do.
  void reloadData();
  void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void insertSections(const std::set<int>& sections, TableViewRowAnimation animation);
  void deleteSections(const std::set<int>& sections, TableViewRowAnimation animation);
  // Between the two, heights are asked again and rows move to their new places.
  void beginUpdates();
  void endUpdates();

  // The table loads its data on first use (or first layout) if reloadData was not called.
  int numberOfSections();
  int numberOfRowsInSection(int section);
  Rect rectForRowAtIndexPath(IndexPath indexPath);
  Rect rectForSection(int section);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  // Content coordinates.
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);

  // Only rows in view have cells.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath);
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);

  void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);

  // Selection in code tells the delegate nothing.
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
  void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated);
  // The row whose delete button is showing.
  std::optional<IndexPath> rowShowingDeleteConfirmation() const { return confirming_; }
  // Shows the delete button on a row (what a swipe does); false when the row cannot be deleted.
  bool showDeleteConfirmation(IndexPath indexPath);
  void hideDeleteConfirmation();

  void layoutSubviews() override;
  void draw(render::Canvas& canvas) const override;
  void touchesEnded(const Touch& touch) override;
  const char* className() const override { return "TableView"; }
  // The scroll view's, "scroll to row" and "choose row" ("section,row" or "row"): the row
  // scrolled into view and tapped where none of its buttons lie.
  DriverActions driverActions() override;

 protected:
  void boundsSizeChanged(Size oldSize) override;

 private:
  friend class TableViewCell;
  struct Section {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    double rowsBottom = 0;
    std::optional<std::string> headerTitle;
    std::optional<std::string> footerTitle;
  };

  // From the cells.
  void cellTouchBegan(TableViewCell& cell);
  void cellTouchCancelled(TableViewCell& cell);
  void cellTapped(TableViewCell& cell, Point locationInCell);
  void reportTap(const Touch& touch);
  void cellSwiped(TableViewCell& cell);
  void deleteConfirmed(IndexPath indexPath);

  void ensureLoaded();
  bool isValid(IndexPath indexPath) const;
  void computeGeometry();
  void clampOffset();
  void recordAnimation(const char* name, TableViewRowAnimation animation);
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  void dropCells(const std::set<int>& sections);
  void dropAllCells();
  void layoutRows();
  std::shared_ptr<View> makeHeaderView(int section, bool footer);
  double defaultHeaderHeight(const Section& s, bool footer, int section) const;
  TableViewCell::GroupPosition positionFor(IndexPath indexPath) const;
  void configure(TableViewCell& cell, IndexPath indexPath);
  bool canDelete(IndexPath indexPath);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_ = Color::rgb(224, 224, 224);
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  bool reportsTaps_ = false;
  bool allowsSelection_ = true;
  bool allowsSelectionDuringEditing_ = false;
  bool editing_ = false;
  int updateDepth_ = 0;
  bool loaded_ = false;

  std::vector<Section> sections_;
  double contentHeight_ = 0;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
  std::map<int, std::shared_ptr<View>> headers_;
  std::map<int, std::shared_ptr<View>> footers_;
  std::optional<IndexPath> selected_;
  std::optional<IndexPath> confirming_;
};

}  // namespace platform::ui
