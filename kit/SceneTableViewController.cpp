/*
 * Builds a white root view with one table in it and wires the screen in as the table's data source
 * and delegate; subclasses override the row methods to fill it.
 */
#include "kit/SceneTableViewController.h"

#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

using namespace platform::ui;

SceneTableViewController::SceneTableViewController(TableViewStyle style) : style_(style) {}

void SceneTableViewController::loadView() {
  auto root = std::make_shared<View>(frameFromContainer());
  root->setBackgroundColor(Color::white());
  tableView_ = std::make_shared<TableView>(Rect{0, 0, 320, 480}, style_);
  // Cast down to this class first: the two table interfaces are separate bases, not reachable from
  // the controller's own base type.
  auto self = std::dynamic_pointer_cast<SceneTableViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  root->addSubview(tableView_);
  setView(root);
}

const std::shared_ptr<TableView>& SceneTableViewController::tableView() {
  // Called for its effect: loadView creates tableView_, so asking for the table loads the view
  // first.
  view();
  return tableView_;
}

std::shared_ptr<TableViewCell> SceneTableViewController::cellForRowAtIndexPath(TableView&, IndexPath) {
  return std::make_shared<TableViewCell>();
}

}  // namespace tavemo
