#pragma once
// The base of the app's table screens: a plain root view with the frame its container gives
// it, a table filling it (so other views can lie over the rows without scrolling with them),
// and the table's data source and delegate wired to the screen without keeping it alive.
// Screens override the data source and delegate calls they need.

#include <memory>
#include <string>

#include "platform/ui/controllers/TableViewController.h"

namespace platform::ui {

class TableScreen : public TableViewController {
 public:
  explicit TableScreen(TableViewStyle style = TableViewStyle::Plain, std::string nibName = "");

  void loadView() override;
};

}  // namespace platform::ui
