#pragma once
// The shopping lists of earlier days, one section a day, newest day first. Read only.

#include <map>
#include <string>
#include <vector>

#include "platform/ui/controllers/TableScreen.h"
#include "store/dao.h"

namespace tavemo {

class ShoppingCartHistoryViewController : public platform::ui::TableScreen {
 public:
  static constexpr int kBackButtonTag = 1007;

  ShoppingCartHistoryViewController();
  ~ShoppingCartHistoryViewController() override;

  const std::map<std::string, Rows>& historyList() const { return historyList_; }
  // One entry a section: "date", "count" and "addtime" of the day's first row.
  const std::vector<RowMap>& historyListInfo() const { return historyListInfo_; }

  void loadHistoryList();
  void back();

  void viewDidLoad() override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::optional<std::string> titleForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;

  // "yyyyMMdd" as "yyyy年MM月dd日"; the text as it is when it is no day.
  static std::string dayTitle(const std::string& day);

 private:
  const Rows* rowsOfSection(int section) const;

  std::map<std::string, Rows> historyList_;
  std::vector<RowMap> historyListInfo_;
};

}  // namespace tavemo
