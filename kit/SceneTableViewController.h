#pragma once
// A scene screen holding one 320 × 480 table with the screen as its data source and
// delegate. By default the table has no sections and selecting does nothing.

#include <memory>

#include "kit/SceneViewController.h"
#include "platform/ui/views/TableView.h"

namespace tavemo {

class SceneTableViewController : public SceneViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate {
 public:
  explicit SceneTableViewController(platform::ui::TableViewStyle style = platform::ui::TableViewStyle::Plain);

  void loadView() override;
  const std::shared_ptr<platform::ui::TableView>& tableView();

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 0; }
  int numberOfRowsInSection(platform::ui::TableView&, int) override { return 0; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&,
                                                                     platform::ui::IndexPath) override;

 private:
  platform::ui::TableViewStyle style_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace tavemo
