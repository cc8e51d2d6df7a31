/*
 * Declares a table screen that is also the delegate of its market, its people picker and its
 * search bar. loadingStatus_ and listDataSource_ together decide what stands below the bar:
 * doSearch starts a search, and an answer or an error ends it. The picker, the bar and the other
 * views are made in viewDidLoad, so doSearch and the accessors that reach them need a loaded view.
 */
#pragma once
// Food search for the chosen people: the people picker, a row holding the search bar, then the
// foods found in sections. An empty keyword answers at once with nothing; a search without
// results shows a footer naming the keyword.

#include <memory>
#include <string>

#include "common/Json.h"
#include "foods/PeoplePickerDataSource.h"
#include "foods/SuperMarket.h"
#include "kit/HeaderBackground.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

class FoodsSearchResultViewController : public platform::ui::TableScreen,
                                        public SuperMarketDelegate,
                                        public SuperMarketIconDownloadDelegate,
                                        public PeoplePickerDelegate,
                                        public platform::ui::SearchBarDelegate {
 public:
  // Idle holds before the first search and after a failed one; Results also covers an answer with
  // no foods.
  enum LoadingStatus { Idle = 0, Searching = 1, Results = 2 };

  static std::shared_ptr<FoodsSearchResultViewController> create(int cid = 0);
  ~FoodsSearchResultViewController() override;

  int cid() const { return cid_; }
  int loadingStatus() const { return loadingStatus_; }
  const Json& listDataSource() const { return listDataSource_; }
  const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<platform::ui::Label>& listFooterLabel() const { return listFooterLabel_; }
  // Dereferences a pointer that is null until viewDidLoad, so call it only after that.
  PeoplePickerDataSource& peoplePicker() { return *peoplePicker_; }
  const std::shared_ptr<SuperMarket>& supermarket() const { return supermarket_; }
  // The table section of the search bar's row; results follow it.
  static constexpr int kSearchBarSection = PeoplePickerDataSource::kSections;

  void loadView() override;
  void viewDidLoad() override;
  void doSearch(const std::string& keyword);
  // Locks the table and fades the overlays in when true; undoes both and drops the keyboard when
  // false.
  void searchBarActivate(bool active);

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void supermarketReceiveListData(const Json& data) override;
  void supermarketConnectionError(const platform::http::Error* error) override;
  void supermarketDownloadIconDone(platform::ui::IndexPath indexPath) override;
  void peoplePickerConfirm() override;
  std::shared_ptr<platform::ui::TableView> getTableView() override { return tableView(); }

  void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

 private:
  explicit FoodsSearchResultViewController(int cid);
  // The result sections shown now.
  int resultSections() const;
  // Null where the row shows no food; otherwise a pointer into listDataSource_, not to be kept
  // across a search.
  const Json* itemAt(platform::ui::IndexPath indexPath) const;
  void showResults(const Json& sections);

  int cid_;
  std::shared_ptr<SuperMarket> supermarket_;
  // Holds this screen as a weak delegate, so the two do not keep each other alive.
  std::unique_ptr<PeoplePickerDataSource> peoplePicker_;
  // The output of foodSections: each element has "section", with the flag's "color", and "items",
  // the foods.
  Json listDataSource_ = Json::array();
  int loadingStatus_ = Idle;
  // Kept apart from the bar's text, which may have been cleared or edited by the time the answer
  // arrives and the footer names the keyword.
  std::string keyword_;
  std::shared_ptr<platform::ui::SearchBar> searchBar_;
  // Attached to the root view only while the bar is being edited.
  std::shared_ptr<platform::ui::View> overlayBelow_, overlayTop_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> loadingPic_;
  std::shared_ptr<platform::ui::Label> listFooterLabel_;
  HeaderBackground headerBackground_;
};

}  // namespace tavemo
