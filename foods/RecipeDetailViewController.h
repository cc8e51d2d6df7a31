#pragma once
// One recipe: name, picture and description, then its ingredients as food rows (each opens
// the food's page), then the numbered steps.

#include <filesystem>
#include <memory>
#include <string>

#include "common/Json.h"
#include "foods/SuperMarket.h"
#include "kit/HeaderBackground.h"
#include "platform/geometry/Geometry.h"
#include "platform/http/Call.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/views/ImageView.h"

namespace tavemo {

class RecipeDetailViewController : public platform::ui::TableScreen, public SuperMarketIconDownloadDelegate {
 public:
  enum class Section { Summary, Materials, Methods, Closing };

  // `recipe` as the recipe answer gives it.
  static std::shared_ptr<RecipeDetailViewController> create(const Json& recipe);
  ~RecipeDetailViewController() override;

  // At most 290 wide and 200 high, the width cut first and the height overruling it.
  static platform::geometry::Size sizeForRecipeImage(platform::geometry::Size size);
  // The picture reference's URL: file_path + file_name + "." + file_ext.
  static std::string pictureURL(const Json& reference);
  static std::filesystem::path picturesFolder();
  // The cache file of a picture URL: its last path component in the folder; nothing when that
  // cannot be a file name.
  static std::optional<std::filesystem::path> cacheFileFor(const std::string& url);

  // The sections shown, in order.
  std::vector<Section> sections() const;
  const std::shared_ptr<SuperMarket>& superMarket() const { return superMarket_; }
  // The picture's download has been sent and has not ended yet.
  bool isPictureLoading() const { return pictureCall_ && !pictureCall_.get()->isFinished(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
  void supermarketDownloadIconDone(platform::ui::IndexPath indexPath) override;

 private:
  explicit RecipeDetailViewController(const Json& recipe);
  bool hasMaterials() const { return recipeIngredients_.size() > 0 || !recipeIngredientDesc_.empty(); }
  double textHeight(const std::string& text, const platform::render::Font& font, double width) const;
  void showPicture(const std::filesystem::path& file);

  std::string recipeName_, recipeDesc_, recipeIngredientDesc_, imageURL_;
  Json recipeIngredients_ = Json::array();
  Json methods_ = Json::array();
  std::shared_ptr<platform::ui::ImageView> recipeImageView_;
  std::shared_ptr<SuperMarket> superMarket_;
  platform::http::ScopedCall pictureCall_;
  HeaderBackground headerBackground_;
};

}  // namespace tavemo
