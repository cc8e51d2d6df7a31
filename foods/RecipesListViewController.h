#pragma once
// The recipes of one collection that suit the chosen people: the people picker, then one row
// per recipe with its thumbnail, name and tags (or its ingredient line). Rows open the recipe.

#include <map>
#include <memory>
#include <string>

#include "common/Json.h"
#include "foods/PeoplePickerDataSource.h"
#include "kit/HeaderBackground.h"
#include "platform/http/Call.h"
#include "platform/ui/controllers/TableScreen.h"

namespace tavemo {

class RecipesListViewController : public platform::ui::TableScreen, public PeoplePickerDelegate {
 public:
  static std::shared_ptr<RecipesListViewController> create(std::string cid);

  const std::string& cid() const { return cid_; }
  const Json& recipes() const { return recipes_; }
  bool isLoadingData() const { return isLoadingData_; }
  bool isNetworkError() const { return isNetworkError_; }
  PeoplePickerDataSource& peoplePickerDataSource() { return *peoplePickerDataSource_; }
  static constexpr int kRecipeSection = PeoplePickerDataSource::kSections;
  // The width of a tag strip holding these tags: 200 at most, it scrolls beyond that.
  static double tagStripWidth(double tagsWidth) { return tagsWidth > 199 ? 200 : tagsWidth; }

  void loadView() override;
  void viewDidLoad() override;
  void requestRecipeData();

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void peoplePickerConfirm() override { requestRecipeData(); }
  std::shared_ptr<platform::ui::TableView> getTableView() override { return tableView(); }

 private:
  explicit RecipesListViewController(std::string cid);
  void requestFinished(const std::string& body);
  void requestFailed();
  void loadThumbnail(int row, const std::string& url);

  std::string cid_;
  std::unique_ptr<PeoplePickerDataSource> peoplePickerDataSource_;
  Json recipes_ = Json::array();
  bool isLoadingData_ = false;
  bool isNetworkError_ = false;
  platform::http::ScopedCall request_;
  // Thumbnail downloads by recipe row; a finished download takes its row's spinner away.
  std::map<int, platform::http::ScopedCall> thumbnails_;
  HeaderBackground headerBackground_;
};

}  // namespace tavemo
