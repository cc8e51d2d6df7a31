/*
 * Drives a recipe list through three states held in isLoadingData_, isNetworkError_ and recipes_:
 * loading, failed, and loaded (possibly empty). viewDidLoad either requests recipes at once or
 * opens the people picker, and a later peoplePickerConfirm starts the same request. Each state
 * change updates the flags and the list first and reloads the table afterwards, because the table
 * callbacks derive row counts and cells from them. Sections below kRecipeSection are handed to the
 * picker's data source. Thumbnails are read from files on disk, and a missing one is downloaded
 * and its row reloaded.
 */
#include "foods/RecipesListViewController.h"

#include <filesystem>

#include "account/User.h"
#include "foods/FoodsListViewController.h"
#include "foods/RecipeDetailViewController.h"
#include "foods/SuperMarket.h"
#include "foods/WaitingTableView.h"
#include "net/HiRequest.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/StringTable.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;
namespace fs = std::filesystem;
namespace http = platform::http;

namespace {

// Marks the spinner that stands in for a recipe's thumbnail, as opposed to the loading row's
// spinner, which is tagged 1111.
constexpr int kSpinnerTag = 10000;

// Gives null when the image can't be found, so callers test the result and leave the cell's own
// background in place.
std::shared_ptr<ImageView> backgroundView(const char* name) {
  auto image = Image::named(name);
  return image ? std::make_shared<ImageView>(image) : nullptr;
}

}  // namespace

// The constructor is private, so instances come from here already held by a shared_ptr, which
// shared_from_this in loadView and viewDidLoad depends on.
std::shared_ptr<RecipesListViewController> RecipesListViewController::create(std::string cid) {
  return std::shared_ptr<RecipesListViewController>(new RecipesListViewController(std::move(cid)));
}

RecipesListViewController::RecipesListViewController(std::string cid) : cid_(std::move(cid)) {
  // Laid out for an opaque bar; the scene container's is translucent.
  setExtendsUnderTranslucentBar(false);
  setTitle(platform::localizedString("RecipesListViewController.title"));
}

void RecipesListViewController::loadView() {
  auto root = std::make_shared<View>(frameFromContainer());
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  std::weak_ptr<RecipesListViewController> weak =
      std::dynamic_pointer_cast<RecipesListViewController>(shared_from_this());
  // The table asks this closure whether data is loading. It captures the screen weakly, so the
  // closure doesn't keep the screen alive, and once the screen is gone the answer is false.
  auto table = std::make_shared<WaitingTableView>(root->bounds(), [weak] {
    auto screen = weak.lock();
    return screen && screen->isLoadingData();
  });
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(table);
  adoptTableView(table);
  setView(root);
}

// The picker's data source has to exist before either branch at the end, since requestRecipeData
// reads the chosen people from it and the table callbacks dereference it unchecked.
void RecipesListViewController::viewDidLoad() {
  platform::Analytics::shared().logEvent("ENTER_RECIPES", {{"cid", cid_}});
  headerBackground_.setImage(*this, platform::render::Image::named(FoodsListViewController::kNormalHeaderPicture));
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  auto self = std::dynamic_pointer_cast<RecipesListViewController>(shared_from_this());
  peoplePickerDataSource_ = std::make_unique<PeoplePickerDataSource>(std::static_pointer_cast<PeoplePickerDelegate>(self));
  // With nobody in the beloved list there is no one to ask recipes for yet, so the picker opens
  // and the request waits for its confirmation.
  if (!User::getInstance()->getBelovedList().empty()) {
    requestRecipeData();
  } else {
    peoplePickerDataSource_->open();
  }
}

// Runs on first display and again on each confirmation in the picker. Clearing the error flag
// matters on a retry: cellForRowAtIndexPath tests it before the loading flag, so a leftover error
// would show a blank row where the spinner belongs.
void RecipesListViewController::requestRecipeData() {
  isNetworkError_ = false;
  isLoadingData_ = true;
  // Reloading before the request is sent swaps the old rows for the loading row.
  tableView()->reloadData();
  HiRequest hi;
  hi.setMethod("tavemo.recipe.get");
  hi.setParameterForKey("userinfo", peoplePickerDataSource_->stringForRequest());
  hi.setParameterForKey("cid", cid_);
  // The URL is built from the method and parameters set above, so this must follow them and
  // precede the read of hi.url().
  hi.makeCacheableURL();
  http::Request request(hi.url());
  request.cachePolicy = http::CachePolicy::StoredElseLoad;
  http::Callbacks callbacks;
  // The callbacks capture a bare this, so the request is given the screen as a weak owner, which
  // ties them to the screen without prolonging its life.
  callbacks.owner = weak_from_this();
  callbacks.finished = [this](const http::Request&, const http::Response& response) { requestFinished(response.body); };
  callbacks.failed = [this](const http::Request&, const http::Error&) { requestFailed(); };
  request_ = http::HttpClient::shared().get(std::move(request), std::move(callbacks));
}

// A body that doesn't parse, isn't an object, or has no array under "data" becomes an empty list,
// so it ends in the "empty" row and not in the error state.
void RecipesListViewController::requestFinished(const std::string& body) {
  isLoadingData_ = false;
  auto json = parseJson(body);
  const Json* data = json && json->is_object() ? objectForKeyNotNull(*json, "data") : nullptr;
  recipes_ = data && data->is_array() ? *data : Json::array();
  // Downloads are keyed by row number, which means something else in the new list. Old entries
  // would make loadThumbnail skip those rows, so they go before the reload that asks for cells.
  thumbnails_.clear();
  tableView()->reloadData();
}

// The alert tells the user about the failure, and the table is left with a single blank row. The
// list is emptied so that no recipes of an earlier answer remain behind the error.
void RecipesListViewController::requestFailed() {
  isLoadingData_ = false;
  isNetworkError_ = true;
  showNetworkErrorAlert();
  recipes_ = Json::array();
  tableView()->reloadData();
}

int RecipesListViewController::numberOfSectionsInTableView(TableView&) { return kRecipeSection + 1; }

// While the picker is showing, the recipe section has no rows. Otherwise it has one placeholder
// row for an error, loading or an empty list, or else one row per recipe: three recipes give 3,
// none gives 1.
int RecipesListViewController::numberOfRowsInSection(TableView&, int section) {
  if (section < kRecipeSection) return peoplePickerDataSource_->numberOfRowsInSection(section);
  if (peoplePickerDataSource_->isShowed()) return 0;
  if (isNetworkError_ || isLoadingData_ || recipes_.empty()) return 1;
  return static_cast<int>(recipes_.size());
}

std::optional<double> RecipesListViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section < kRecipeSection) return peoplePickerDataSource_->heightForRowAtIndexPath(indexPath);
  // Placeholder rows share this height, which is why the loading spinner is centred at y 40.
  return 80;
}

std::shared_ptr<TableViewCell> RecipesListViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section < kRecipeSection) return peoplePickerDataSource_->cellForRowAtIndexPath(indexPath);
  auto cell = std::make_shared<TableViewCell>();
  // This condition must match the one in numberOfRowsInSection. If they differed, the
  // placeholder's row 0 could index into an empty recipes_ below.
  if (isNetworkError_ || isLoadingData_ || recipes_.empty()) {
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (isNetworkError_) return cell;
    if (isLoadingData_) {
      auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
      spinner->setTag(1111);
      spinner->setCenter({160, 40});
      spinner->startAnimating();
      cell->contentView()->addSubview(spinner);
      return cell;
    }
    auto empty = std::make_shared<Label>(Rect{15, 0, 290, 80});
    empty->setText(platform::localizedString("RecipesListViewController.empty"));
    empty->setFont(Font::boldSystemFontOfSize(18));
    empty->setBackgroundColor(Color::clear());
    cell->contentView()->addSubview(empty);
    return cell;
  }

  const Json& recipe = recipes_[indexPath.row];
  if (auto bg = backgroundView("320_3_light_border.png")) cell->setBackgroundView(bg);
  if (auto bg = backgroundView("320_3_light_border_active.png")) cell->setSelectedBackgroundView(bg);
  cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);

  auto thumbnail = std::make_shared<ImageView>();
  thumbnail->setFrame({10, 10, 75, 60});
  thumbnail->setContentMode(ContentMode::ScaleAspectFill);
  thumbnail->setClipsToBounds(true);
  cell->contentView()->addSubview(thumbnail);
  std::string url = recipe.is_object() && recipe.contains("thumbnail")
                        ? RecipeDetailViewController::pictureURL(recipe.at("thumbnail"))
                        : std::string();
  auto file = RecipeDetailViewController::cacheFileFor(url);
  // A file that exists but can't be decoded also yields null, and is then handled like one that
  // hasn't been downloaded.
  std::shared_ptr<Image> image = file && fs::exists(*file) ? Image::fromFile(*file) : nullptr;
  if (image) {
    thumbnail->setImage(image);
  } else {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->setTag(kSpinnerTag);
    // The centre of the thumbnail frame: 10 + 75 / 2 = 47.5 and 10 + 60 / 2 = 40.
    spinner->setCenter({47.5, 40});
    spinner->startAnimating();
    cell->contentView()->addSubview(spinner);
    // When there is no cache file for the URL nothing is downloaded, and the row keeps its
    // spinner. The test also meets loadThumbnail's precondition.
    if (file) loadThumbnail(indexPath.row, url);
  }

  auto name = std::make_shared<Label>(Rect{100, 15, 160, 23});
  name->setText(stringForKey(recipe, "title"));
  name->setFont(Font::boldSystemFontOfSize(18));
  name->setBackgroundColor(Color::clear());
  cell->contentView()->addSubview(name);

  const Json* tags = recipe.is_object() ? objectForKeyNotNull(recipe, "tags") : nullptr;
  if (tags && tags->is_array() && !tags->empty()) {
    // The name moves up from 15 to 12 and so ends at 35, leaving room for the strip that starts at
    // 42.
    name->setFrame({100, 12, 160, 23});
    auto strip = std::make_shared<ScrollView>(Rect{85, 42, 200, 25});
    strip->setContentInset({0, 16, 0, 0});
    strip->setShowsHorizontalScrollIndicator(false);
    const Font font = Font::named("STHeitiSC-Medium", 14);
    auto tagBackground = Image::named("type1_tagbg.png");
    // One device pixel upwards: half a point at scale 2, a whole point at scale 1.
    const double shadow = platform::DeviceInfo::current().screenScale == 2 ? -0.5 : -1;
    double x = 0;
    for (const Json& tag : *tags) {
      std::string text = jsonString(tag);
      double w = platform::render::TextMeasurer::sizeWithFont(text, font, {1000, 0}).width + 10;
      auto button = std::make_shared<Button>(ButtonType::Custom, Rect{x, 2, w, 22});
      button->setTitle(text);
      button->setTitleFont(font);
      button->setTitleColor(Color::white());
      button->setTitleShadowOffset({0, shadow});
      // The tags are buttons only for their look; switched off, they don't take taps.
      button->setUserInteractionEnabled(false);
      if (tagBackground) button->setBackgroundImage(tagBackground->stretchableImageWithLeftCapWidth(3, 3));
      else button->setBackgroundColor(Color::rgb(110, 160, 80));
      strip->addSubview(button);
      x += w + 5;
    }
    // Drops the gap after the last tag. Tags 40 and 50 wide sit at 0 and 45 and leave x at 100, so
    // the strip is 95 wide. A total of 230 gives a strip of 200 that scrolls.
    double tagsWidth = x > 0 ? x - 5 : 0;
    strip->setContentSize({tagsWidth, 25});
    strip->setFrame({85, 42, tagStripWidth(tagsWidth), 25});
    cell->contentView()->addSubview(strip);
  } else {
    auto line = std::make_shared<Label>(Rect{100, 45, 190, 20});
    line->setText(stringForKey(recipe, "ingredint_text"));
    line->setFont(Font::systemFontOfSize(15));
    line->setTextColor(Color::rgb(128, 128, 128));
    line->setLineBreakMode(platform::render::LineBreakMode::TruncateTail);
    line->setBackgroundColor(Color::clear());
    cell->contentView()->addSubview(line);
  }
  return cell;
}

// Downloads to the very path cellForRowAtIndexPath looks at, so reloading the row finds the
// picture. The caller must have checked that cacheFileFor gives a file for this URL, because it is
// dereferenced here.
void RecipesListViewController::loadThumbnail(int row, const std::string& url) {
  // An entry stays after its download ends, well or badly, so a row is tried once per loaded list.
  // Without this, a file that can't be decoded would be fetched again on every reload of its row.
  if (thumbnails_.count(row)) return;
  auto file = RecipeDetailViewController::cacheFileFor(url);
  std::error_code ec;
  fs::create_directories(RecipeDetailViewController::picturesFolder(), ec);
  http::Request request(url, http::BodyKind::Picture);
  request.downloadPath = *file;
  http::Callbacks callbacks;
  callbacks.owner = weak_from_this();
  // The row is checked against the current list because requestFailed empties recipes_ but leaves
  // the thumbnail downloads in place.
  callbacks.finished = [this, row](const http::Request&, const http::Response&) {
    // imageLoadedBy: the row's spinner goes and the picture shows.
    if (row < static_cast<int>(recipes_.size())) tableView()->reloadRowsAtIndexPaths({{kRecipeSection, row}}, TableViewRowAnimation::None);
  };
  callbacks.failed = [](const http::Request&, const http::Error&) {};  // the spinner keeps turning
  thumbnails_[row] = http::HttpClient::shared().get(std::move(request), std::move(callbacks));
}

void RecipesListViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  if (indexPath.section < kRecipeSection) {
    peoplePickerDataSource_->didSelectRowAtIndexPath(tableView, indexPath);
    return;
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Placeholder rows can be tapped too. With an empty list, row 0 is not below size 0, so nothing
  // opens.
  if (isLoadingData_ || isNetworkError_ || indexPath.row >= static_cast<int>(recipes_.size())) return;
  auto detail = RecipeDetailViewController::create(recipes_[indexPath.row]);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

}  // namespace tavemo
