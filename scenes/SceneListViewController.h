#pragma once
// A goods-list page of a scene: the page's foods in sections with coloured flags, each row
// with a button that puts the food on today's shopping list, and a caution line under a food
// that does not suit one of the signed-in user's diseases.

#include <memory>
#include <string>

#include "common/Json.h"
#include "foods/SuperMarket.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/TableView.h"
#include "scenes/ScenePage.h"

namespace tavemo {

class SceneListViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public SuperMarketIconDownloadDelegate {
 public:
  static constexpr const char* kAddTitle = "加入购物清单";
  static constexpr const char* kAddedToast = "已加入购物清单";
  static constexpr const char* kAlreadyToast = "购物清单里已经有了";
  static constexpr int kAddButtonTag = 2201;
  // The line under a food that does not suit one of the signed-in user's diseases.
  static constexpr int kCautionTag = 2202;

  static std::shared_ptr<SceneListViewController> initWithPage(std::shared_ptr<ScenePage> page);
  ~SceneListViewController() override;

  void loadView() override;
  void viewDidLoad() override;

  // Puts the food of that row on today's shopping list, once; a toast says which happened.
  void addToShoppingList(platform::ui::IndexPath indexPath);

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView&, int) override;
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView, int section) override;

  void supermarketDownloadIconDone(platform::ui::IndexPath indexPath) override;
  // A failed icon download is ignored: the body is empty, so the row stays as it was.
  void supermarketDownloadIconWentWrong(platform::ui::IndexPath indexPath) override {}

  const std::shared_ptr<ScenePage>& page() const { return page_; }
  const Json& listDataSource() const { return listDataSource_; }
  // Calls view() first, so a caller need not load the screen beforehand; headerBGView() makes no
  // such call and gives whatever the member holds at that moment.
  const std::shared_ptr<platform::ui::TableView>& listTableView() { view(); return listTableView_; }
  const std::shared_ptr<platform::ui::ImageView>& headerBGView() const { return headerBGView_; }
  const std::shared_ptr<SuperMarket>& supermarket() const { return supermarket_; }

 private:
  explicit SceneListViewController(std::shared_ptr<ScenePage> page);
  const Json* itemAt(platform::ui::IndexPath indexPath) const;
  void showToast(const std::string& text);

  std::shared_ptr<ScenePage> page_;
  // Held by value, so it is a Json of this screen's own and not a reference into page_.
  Json listDataSource_;
  std::shared_ptr<platform::ui::TableView> listTableView_;
  std::shared_ptr<platform::ui::ImageView> headerBGView_;
  std::shared_ptr<SuperMarket> supermarket_;
};

}  // namespace tavemo
