/*
 * Shows one recipe as a table built from fields copied out of its JSON at construction. sections()
 * lists the parts this recipe has, and the table callbacks turn a section number into a part
 * through it, so heights, headers, cells and taps stay in step. The picture comes from the cache
 * folder or a download, and its arrival reloads the table to replace the spinner. Ingredient rows
 * share one SuperMarket object, which reports finished icons back to this screen by index path.
 */
#include "foods/RecipeDetailViewController.h"

#include <cmath>

#include "foods/FoodsListViewController.h"
#include "foods/SupermarketCell.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/StringTable.h"
#include "platform/http/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
namespace fs = std::filesystem;

namespace {

// Gives an empty array when the recipe is not an object, or the key is missing or holds something
// else, so the table code can call size() and index without checking types again.
Json listFor(const Json& recipe, const char* key) {
  const Json* value = recipe.is_object() ? objectForKeyNotNull(recipe, key) : nullptr;
  return value && value->is_array() ? *value : Json::array();
}

}  // namespace

// The constructor is private, which rules out make_shared here. The screen has to be owned by a
// shared_ptr, because viewDidLoad calls shared_from_this and weak_from_this.
std::shared_ptr<RecipeDetailViewController> RecipeDetailViewController::create(const Json& recipe) {
  return std::shared_ptr<RecipeDetailViewController>(new RecipeDetailViewController(recipe));
}

// Without a "pic" entry the URL stays empty rather than becoming a lone ".", and viewDidLoad then
// requests nothing. The screen cannot register as icon delegate yet, as no shared_ptr owns it
// during construction.
RecipeDetailViewController::RecipeDetailViewController(const Json& recipe)
    : recipeName_(stringForKey(recipe, "title")),
      recipeDesc_(stringForKey(recipe, "desc")),
      recipeIngredientDesc_(stringForKey(recipe, "ingredint_desc")),
      imageURL_(recipe.is_object() && recipe.contains("pic") ? pictureURL(recipe.at("pic")) : std::string()),
      recipeIngredients_(listFor(recipe, "ingredients")),
      methods_(listFor(recipe, "methods")),
      superMarket_(SuperMarket::create()) {
  // Laid out for an opaque bar; the scene container's is translucent.
  setExtendsUnderTranslucentBar(false);
  setTitle(platform::localizedString("RecipeDetailViewController.title"));
}

// superMarket_ is shared and may outlive this screen, so the screen withdraws as its delegate
// here.
RecipeDetailViewController::~RecipeDetailViewController() { superMarket_->setIconDownloadDelegate({}); }

platform::geometry::Size RecipeDetailViewController::sizeForRecipeImage(platform::geometry::Size size) {
  const double w = size.width, h = size.height;
  platform::geometry::Size shown{std::floor(w), std::floor(h)};
  // The height shrinks by the same share as the width: 580 by 150 loses floor(150 * 290 / 580) =
  // 75 and becomes 290 by 75.
  if (w > 290) shown = {290, h - std::floor(h * (w - 290) / w)};
  if (h > 200) shown = {w - std::floor(w * (h - 200) / h), 200};
  return shown;
}

std::string RecipeDetailViewController::pictureURL(const Json& reference) {
  return stringForKey(reference, "file_path") + stringForKey(reference, "file_name") + "." +
         stringForKey(reference, "file_ext");
}

std::optional<fs::path> RecipeDetailViewController::cacheFileFor(const std::string& url) {
  auto slash = url.rfind('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  // A picture reference with three empty parts yields ".", which names a folder and not a file, as
  // ".." does. A backslash separates folders on Windows, so a name holding one is refused too.
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return std::nullopt;
  return picturesFolder() / name;
}

fs::path RecipeDetailViewController::picturesFolder() { return platform::AppFolders::current().caches / "recipesIcons"; }

// Section numbers are positions in this list and not fixed values: with steps but no ingredients
// or ingredient note, Methods is section 1 and Closing is 2. Summary and Closing are present for
// every recipe. Callers use at(), which throws for a number beyond the list.
std::vector<RecipeDetailViewController::Section> RecipeDetailViewController::sections() const {
  std::vector<Section> shown{Section::Summary};
  if (hasMaterials()) shown.push_back(Section::Materials);
  if (!methods_.empty()) shown.push_back(Section::Methods);
  shown.push_back(Section::Closing);
  return shown;
}

void RecipeDetailViewController::viewDidLoad() {
  headerBackground_.setImage(*this, platform::render::Image::named(FoodsListViewController::kNormalHeaderPicture));
  // shared_from_this returns a pointer to a base type, so the delegate interface is reached by a
  // dynamic cast that shares the same ownership.
  superMarket_->setIconDownloadDelegate(
      std::dynamic_pointer_cast<SuperMarketIconDownloadDelegate>(shared_from_this()));
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  // The view exists before any picture does; the table code tests its image to choose between
  // picture and spinner.
  recipeImageView_ = std::make_shared<ImageView>();
  auto cached = cacheFileFor(imageURL_);
  if (!cached) return;
  fs::path file = *cached;
  // A picture already in the cache is shown at once and no request is sent.
  if (fs::exists(file)) {
    showPicture(file);
    return;
  }
  std::error_code ec;
  // The error_code form reports a failure without throwing out of viewDidLoad.
  fs::create_directories(picturesFolder(), ec);
  platform::http::Request request(imageURL_, platform::http::BodyKind::Picture);
  request.downloadPath = file;
  platform::http::Callbacks callbacks;
  // The owner is handed over as a weak pointer, so storing it in the callbacks does not keep the
  // screen alive.
  callbacks.owner = weak_from_this();
  callbacks.finished = [this, file](const platform::http::Request&, const platform::http::Response&) {
    // A finished request does not prove that a file was written, so the path is checked before
    // loading.
    if (fs::exists(file)) showPicture(file);
  };
  callbacks.failed = [](const platform::http::Request&, const platform::http::Error&) {};
  pictureCall_ = platform::http::HttpClient::shared().get(std::move(request), std::move(callbacks));
}

// The image and frame are set before the reload because the picture row takes its height from
// both.
void RecipeDetailViewController::showPicture(const fs::path& file) {
  auto image = platform::render::Image::fromFile(file);
  if (!image) return;  // a broken file leaves the spinner
  recipeImageView_->setImage(image);
  auto size = sizeForRecipeImage(image->size());
  recipeImageView_->setFrame({15, 0, size.width, size.height});
  if (isViewLoaded()) tableView()->reloadData();
}

void RecipeDetailViewController::viewWillAppear(bool animated) {
  TableScreen::viewWillAppear(animated);
  // Each appearance rebuilds the rows and returns to the top, so a scroll position is not kept
  // after visiting a food page.
  tableView()->reloadData();
  tableView()->setContentOffset({0, 0});
}

// Used for both row heights and label frames. The width and font passed for a text must match in
// the two places, or the label and its row no longer fit: 290 for the description and ingredient
// note, 260 for a step.
double RecipeDetailViewController::textHeight(const std::string& text, const Font& font, double width) const {
  return platform::render::TextMeasurer::sizeWithFont(text, font, {width, 0}).height;
}

int RecipeDetailViewController::numberOfSectionsInTableView(TableView&) { return static_cast<int>(sections().size()); }

int RecipeDetailViewController::numberOfRowsInSection(TableView&, int section) {
  switch (sections().at(section)) {
    // Name and picture rows are always counted; the description adds a third when it is not empty.
    case Section::Summary: return recipeDesc_.empty() ? 2 : 3;
    case Section::Materials:
      // The ingredient note comes after the foods: with four foods and a note there are five rows,
      // and row 4 is the note. The other callbacks tell the two apart by comparing the row with
      // the number of foods.
      return static_cast<int>(recipeIngredients_.size()) + (recipeIngredientDesc_.empty() ? 0 : 1);
    case Section::Methods: return static_cast<int>(methods_.size());
    case Section::Closing: return 1;
  }
  return 0;
}

std::optional<double> RecipeDetailViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  switch (sections().at(indexPath.section)) {
    case Section::Summary:
      if (indexPath.row == 0) return 60;
      // The row is 80 high while the spinner shows, then grows to the scaled picture plus 18.
      if (indexPath.row == 1) return recipeImageView_ && recipeImageView_->image() ? recipeImageView_->frame().height + 18 : 80;
      return textHeight(recipeDesc_, Font::systemFontOfSize(15), 290) + 18;
    case Section::Materials:
      if (indexPath.row < static_cast<int>(recipeIngredients_.size())) return SupermarketCell::kHeight;
      // The 26 is 13 above the label, matching its y in cellForRowAtIndexPath, and 13 below.
      return textHeight(recipeIngredientDesc_, Font::systemFontOfSize(15), 290) + 26;
    case Section::Methods: {
      // The 16 leaves 8 above and about 8 below the text. The first step gets 10 more because its
      // labels start at 18 instead of 8: a text 36.5 high gives a row of 52, or 62 for the first
      // step.
      double h = std::floor(textHeight(jsonString(methods_[indexPath.row]), Font::systemFontOfSize(15), 260) + 16);
      return indexPath.row == 0 ? h + 10 : h;
    }
    case Section::Closing: return 40;
  }
  return 0;
}

std::optional<double> RecipeDetailViewController::heightForHeaderInSection(TableView&, int section) {
  Section s = sections().at(section);
  return s == Section::Materials || s == Section::Methods ? 35 : 0;
}

std::shared_ptr<View> RecipeDetailViewController::viewForHeaderInSection(TableView&, int section) {
  Section s = sections().at(section);
  // The sections without a header view are the same ones that get header height 0 above.
  if (s != Section::Materials && s != Section::Methods) return nullptr;
  auto header = std::make_shared<View>(Rect{0, 0, 320, 35});
  header->setBackgroundColor(Color::rgb(238, 238, 238));
  auto label = std::make_shared<Label>(Rect{15, 0, 100, 35});
  label->setFont(Font::boldSystemFontOfSize(17));
  label->setTextColor(Color::rgb(68, 68, 68));
  label->setShadowColor(Color::white());
  label->setShadowOffset({0, 1});
  label->setBackgroundColor(Color::clear());
  label->setText(platform::localizedString(s == Section::Materials
                                               ? "RecipeDetailViewController.sectionTitleLabel.materials"
                                               : "RecipeDetailViewController.sectionTitleLabel.practice"));
  header->addSubview(label);
  return header;
}

// Builds a new cell on every call instead of reusing old ones, so no state from another row has to
// be cleared.
std::shared_ptr<TableViewCell> RecipeDetailViewController::cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  auto plain = [] {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
  };
  auto textLabel = [](const Rect& frame, const std::string& text, const Font& font) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    // Zero means no line limit, so long texts wrap within the measured height.
    label->setNumberOfLines(0);
    label->setText(text);
    label->setTextColor(Color::rgb(68, 68, 68));
    label->setBackgroundColor(Color::clear());
    return label;
  };
  switch (sections().at(indexPath.section)) {
    case Section::Summary: {
      auto cell = plain();
      if (indexPath.row == 0) {
        auto name = textLabel({15, 5, 290, 55}, recipeName_, Font::boldSystemFontOfSize(25));
        name->setTextColor(Color::black());
        name->setShadowColor(Color::white());
        name->setShadowOffset({1, 1});
        cell->contentView()->addSubview(name);
      } else if (indexPath.row == 1) {
        if (recipeImageView_ && recipeImageView_->image()) {
          // One image view serves every rebuild of this row, so the picture is not loaded again
          // for each new cell.
          cell->contentView()->addSubview(recipeImageView_);
        } else {
          auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
          spinner->setCenter({160, 30});
          spinner->startAnimating();
          cell->contentView()->addSubview(spinner);
        }
      } else {
        const Font font = Font::systemFontOfSize(15);
        cell->contentView()->addSubview(textLabel({15, 0, 290, textHeight(recipeDesc_, font, 290)}, recipeDesc_, font));
      }
      return cell;
    }
    case Section::Materials: {
      if (indexPath.row < static_cast<int>(recipeIngredients_.size())) {
        const Json& item = recipeIngredients_[indexPath.row];
        auto cell = std::make_shared<SupermarketCell>(false);
        cell->flagType = 1;
        // The cell gets its index path along with the shared SuperMarket, and
        // supermarketDownloadIconDone later finds the cell by index path.
        cell->showItem(item, indexPath, *superMarket_);
        return cell;
      }
      auto cell = plain();
      const Font font = Font::systemFontOfSize(15);
      cell->contentView()->addSubview(
          textLabel({15, 13, 290, textHeight(recipeIngredientDesc_, font, 290)}, recipeIngredientDesc_, font));
      return cell;
    }
    case Section::Methods: {
      auto cell = plain();
      // The extra 10 above the first step is matched by the taller first row in
      // heightForRowAtIndexPath.
      const double y = indexPath.row == 0 ? 18 : 8;
      auto number = textLabel({0, y, 50, 20}, std::to_string(indexPath.row + 1) + ".", Font::systemFontOfSize(16));
      number->setTextAlignment(platform::render::TextAlignment::Center);
      const Font font = Font::systemFontOfSize(15);
      std::string step = jsonString(methods_[indexPath.row]);
      auto text = textLabel({40, y, 260, textHeight(step, font, 260)}, step, font);
      text->setShadowColor(Color::white());
      text->setShadowOffset({0, 1});
      cell->contentView()->addSubview(number);
      cell->contentView()->addSubview(text);
      return cell;
    }
    // An empty row, 40 high, that leaves space below the last content.
    case Section::Closing: return plain();
  }
  return plain();
}

void RecipeDetailViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  // Deselecting comes before the checks, so rows that open nothing lose their highlight too.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (sections().at(indexPath.section) != Section::Materials) return;
  // The ingredient note lies past the last food and has no page to open.
  if (indexPath.row >= static_cast<int>(recipeIngredients_.size())) return;
  const Json& item = recipeIngredients_[indexPath.row];
  // Ingredients open the food page of their own category.
  auto detail = SupermarketDetailViewController::create(item, stringForKey(item, "foodname"), 23, superMarket_);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void RecipeDetailViewController::supermarketDownloadIconDone(IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(tableView()->cellForRowAtIndexPath(indexPath));
  // The cast gives null when the table returns no cell or one of another kind, and the icon is
  // then left alone. The row check keeps the index into the foods valid.
  if (!cell || indexPath.row >= static_cast<int>(recipeIngredients_.size())) return;
  auto icon = SuperMarket::iconPath(stringForKey(recipeIngredients_[indexPath.row], "foodid"));
  // The icon is shown only if its path can be formed and the file is really there.
  if (icon && fs::exists(*icon)) cell->showIcon(*icon);
}

}  // namespace tavemo
