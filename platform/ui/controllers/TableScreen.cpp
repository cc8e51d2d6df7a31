/*
 * Builds a white root view with a table resizing along with it, and wires the table to the screen
 * before the root becomes the screen's view, so both are in place by viewDidLoad.
 */
#include "platform/ui/controllers/TableScreen.h"

namespace platform::ui {

TableScreen::TableScreen(TableViewStyle style, std::string nibName) : TableViewController(style, std::move(nibName)) {}

void TableScreen::loadView() {
  auto root = std::make_shared<View>(frameFromContainer());
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto table = std::make_shared<TableView>(root->bounds(), tableViewStyle());
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(table);
  adoptTableView(table);
  setView(root);
}

}  // namespace platform::ui
