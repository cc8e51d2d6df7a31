#pragma once
// A screen whose view is a table, with the screen as its data source and delegate. The
// table loads on first appearance; a row left selected is deselected when the screen
// appears again.

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TableView.h"

namespace platform::ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
  TableViewController(TableViewStyle style, std::string nibName);

  // Loads the view.
  std::shared_ptr<TableView> tableView();
  TableViewStyle tableViewStyle() const { return style_; }
  bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
  void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void setEditing(bool editing, bool animated) override;

  int numberOfRowsInSection(TableView& tableView, int section) override { return 0; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) override;

 protected:
  // Makes `table` this screen's table, with the screen as its data source and delegate
  // (held weakly by the table).
  void adoptTableView(const std::shared_ptr<TableView>& table);

 private:
  std::shared_ptr<TableView> tableView_;
  TableViewStyle style_;
  bool clearsSelection_ = true;
  bool loadedOnce_ = false;
};

}  // namespace platform::ui
