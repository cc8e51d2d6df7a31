#pragma once
// The foods of one category for the chosen people, in sections with coloured flags, paged
// through the first section with a "查看更多" row. Rows open the food detail.

#include <memory>

#include "common/Json.h"
#include "foods/PeoplePickerDataSource.h"
#include "foods/SuperMarket.h"
#include "kit/HeaderBackground.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/views/ActivityIndicatorView.h"

namespace tavemo {

class FoodsListViewController : public platform::ui::TableScreen,
                                public SuperMarketDelegate,
                                public SuperMarketIconDownloadDelegate,
                                public PeoplePickerDelegate {
 public:
  // `openPicker`: the people picker opens as the screen loads.
  static std::shared_ptr<FoodsListViewController> create(int cid, bool openPicker = false);
  ~FoodsListViewController() override;

  int cid() const { return cid_; }
  const std::shared_ptr<SuperMarket>& supermarket() const { return supermarket_; }
  const Json& listDataSource() const { return listDataSource_; }
  bool isLoadingData() const { return isLoadingData_; }
  int isLast() const { return isLast_; }
  int showpage() const { return showpage_; }
  // The category's title key and header picture.
  static std::string titleKey(int cid);
  static std::string headerPicture(int cid);
  // The header of the search, the recipes and any category without a picture of its own.
  static constexpr const char* kNormalHeaderPicture = "normalHeaderBg.jpg";
  static constexpr const char* kMoreText = "查看更多";
  // The picker's sections come first; the list's sections follow.
  static constexpr int kFirstListSection = PeoplePickerDataSource::kSections;
  PeoplePickerDataSource& peoplePicker() { return *peoplePicker_; }

  void loadView() override;
  void viewDidLoad() override;
  void requestSuperMarketData();

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void supermarketReceiveListData(const Json& data) override;
  void supermarketConnectionError(const platform::http::Error* error) override;
  void supermarketDownloadIconDone(platform::ui::IndexPath indexPath) override;
  void peoplePickerConfirm() override;
  std::shared_ptr<platform::ui::TableView> getTableView() override { return tableView(); }

 private:
  FoodsListViewController(int cid, bool openPicker);
  bool showsSpinner() const { return isLoadingData_ && listDataSource_.empty(); }
  // The list section shown at a table section, or -1 for the picker's.
  int listSection(int section) const { return section - kFirstListSection; }
  bool isMoreRow(platform::ui::IndexPath indexPath) const;
  const Json* itemAt(platform::ui::IndexPath indexPath) const;
  void pushToDetail(platform::ui::IndexPath indexPath);

  int cid_;
  std::shared_ptr<SuperMarket> supermarket_;
  Json listDataSource_ = Json::array();
  bool isLoadingData_ = false;
  int isLast_ = 1;
  int showpage_ = 0;
  bool openPicker_;
  std::unique_ptr<PeoplePickerDataSource> peoplePicker_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> moreJuhua_;
  HeaderBackground headerBackground_;
};

}  // namespace tavemo
