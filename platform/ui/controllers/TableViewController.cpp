/*
 * Ties a table to a screen: loading the view makes the table and wires it, the first appearance
 * fills it, and later ones clear the selection.
 */
#include "platform/ui/controllers/TableViewController.h"

namespace platform::ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {}
TableViewController::TableViewController(TableViewStyle style, std::string nibName)
    : ViewController(std::move(nibName)), style_(style) {}

std::shared_ptr<TableView> TableViewController::tableView() {
  // Called for its side effect: loading the view is what sets tableView_.
  view();
  return tableView_;
}

void TableViewController::adoptTableView(const std::shared_ptr<TableView>& table) {
  tableView_ = table;
  auto self = weakSelf<TableViewController>().lock();
  // The screen owns the table, so strong pointers back would form a cycle and neither would be
  // freed.
  table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
}

void TableViewController::loadView() {
  auto table = std::make_shared<TableView>(frameFromContainer(), style_);
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  adoptTableView(table);
  setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
  auto table = tableView();
  // Rows load once; after that the screen must reload the table itself when its data changes.
  if (!loadedOnce_) {
    loadedOnce_ = true;
    table->reloadData();
  } else if (clearsSelection_) {
    if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, animated);
  }
}

void TableViewController::setEditing(bool editing, bool animated) {
  ViewController::setEditing(editing, animated);
  // Going through tableView() loads the view if needed, so editing can be switched on before the
  // screen is shown.
  tableView()->setEditing(editing, animated);
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAtIndexPath(TableView&, IndexPath) {
  return std::make_shared<TableViewCell>();
}

}  // namespace platform::ui
