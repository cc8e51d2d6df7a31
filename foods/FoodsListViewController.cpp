/*
 * Runs a food list whose table has two parts: the sections below kFirstListSection go to the
 * people picker, and the rest show listDataSource_. Requests go through requestSuperMarketData to
 * supermarket_, which answers through the delegate methods; an answer is reshaped by foodSections
 * and stored, and the table reloaded. showpage_ decides whether an answer replaces the list or
 * extends it, isLast_ whether a row for loading more follows the first section, and isLoadingData_
 * blocks taps on the list while a request runs.
 */
#include "foods/FoodsListViewController.h"

#include "account/User.h"
#include "foods/FoodSectionHeader.h"
#include "foods/FoodSections.h"
#include "foods/SupermarketCell.h"
#include "foods/SupermarketDetailViewController.h"
#include "foods/WaitingTableView.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;


std::shared_ptr<FoodsListViewController> FoodsListViewController::create(int cid, bool openPicker) {
  return std::shared_ptr<FoodsListViewController>(new FoodsListViewController(cid, openPicker));
}

FoodsListViewController::FoodsListViewController(int cid, bool openPicker)
    : cid_(cid), supermarket_(SuperMarket::create()), openPicker_(openPicker) {
  // Laid out for an opaque bar; the scene container's is translucent.
  setExtendsUnderTranslucentBar(false);
  setTitle(platform::localizedString(titleKey(cid)));
}

// supermarket_ is also handed to the detail screen and can outlive this list, so the list takes
// itself off as delegate.
FoodsListViewController::~FoodsListViewController() {
  supermarket_->setIconDownloadDelegate({});
  supermarket_->setDelegate({});
}

std::string FoodsListViewController::titleKey(int cid) {
  // The fourth category shares its title with the tonic list.
  return "FoodsListViewController.title." + std::to_string(cid == 21 ? 11 : cid);
}

std::string FoodsListViewController::headerPicture(int cid) {
  return cid >= 18 && cid <= 21 ? "food" + std::to_string(cid) + ".jpg" : kNormalHeaderPicture;
}

void FoodsListViewController::loadView() {
  auto root = std::make_shared<View>(frameFromContainer());
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // The table is given this callback, so it holds the screen weakly; otherwise the screen and its
  // table could keep each other alive.
  std::weak_ptr<FoodsListViewController> weak = std::dynamic_pointer_cast<FoodsListViewController>(shared_from_this());
  auto table = std::make_shared<WaitingTableView>(root->bounds(), [weak] {
    auto screen = weak.lock();
    return screen && screen->isLoadingData();
  });
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(table);
  adoptTableView(table);
  setView(root);
}

void FoodsListViewController::viewDidLoad() {
  // Delegates are set here because shared_from_this needs a shared pointer that already owns the
  // object, and none does while the constructor runs.
  auto self = std::dynamic_pointer_cast<FoodsListViewController>(shared_from_this());
  supermarket_->setDelegate(std::static_pointer_cast<SuperMarketDelegate>(self));
  supermarket_->setIconDownloadDelegate(std::static_pointer_cast<SuperMarketIconDownloadDelegate>(self));
  headerBackground_.setImage(*this, Image::named(headerPicture(cid_)));
  platform::Analytics::shared().logEvent("ENTER_FOODLIST", {{"cid", std::to_string(cid_)}});
  auto user = User::getInstance();
  user->reloadAllUserData();
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  moreJuhua_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  moreJuhua_->setTag(999);
  moreJuhua_->setCenter({113, 25});
  moreJuhua_->setHidden(true);
  // The picker and moreJuhua_ must exist before the first request or reload: the table callbacks
  // use peoplePicker_ without a check, and the answer handlers use moreJuhua_.
  peoplePicker_ = std::make_unique<PeoplePickerDataSource>(std::static_pointer_cast<PeoplePickerDelegate>(self));
  // With an empty list no request goes out yet; the picker opens and peoplePickerConfirm sends it.
  // If openPicker_ is set and the list is not empty, both happen.
  if (!user->getBelovedList().empty()) requestSuperMarketData();
  if (user->getBelovedList().empty() || openPicker_) peoplePicker_->open();
  tableView()->reloadData();
}

// Goes back to page 0, so that the answer for the new choice replaces the list instead of being
// added to it.
void FoodsListViewController::peoplePickerConfirm() {
  showpage_ = 0;
  requestSuperMarketData();
}

void FoodsListViewController::requestSuperMarketData() {
  // Set before the request starts, so that an answer can clear it and the reload below sees a
  // request under way.
  isLoadingData_ = true;
  supermarket_->setCIDAndUserInfo(cid_, User::getInstance()->getUserInfo());
  showpage_ <= 0 ? supermarket_->start() : supermarket_->startForPage(showpage_);
  tableView()->reloadData();
}

int FoodsListViewController::numberOfSectionsInTableView(TableView&) {
  if (showsSpinner()) return kFirstListSection + 1;
  return kFirstListSection + static_cast<int>(listDataSource_.size());
}

int FoodsListViewController::numberOfRowsInSection(TableView&, int section) {
  if (section < kFirstListSection) return peoplePicker_->numberOfRowsInSection(section);
  // The open picker hides the list by giving its sections no rows; the two header methods drop the
  // headers to match.
  if (peoplePicker_->isShowed()) return 0;
  if (showsSpinner()) return 1;
  const Json& items = listDataSource_[listSection(section)]["items"];
  int rows = items.is_array() ? static_cast<int>(items.size()) : 0;
  if (listSection(section) == 0 && isLast_ == 0) ++rows;
  return rows;
}

// The extra row sits just after the last item: with 20 items the section has 21 rows, and row 20
// is this one, for which itemAt returns null.
bool FoodsListViewController::isMoreRow(IndexPath indexPath) const {
  if (listSection(indexPath.section) != 0 || isLast_ != 0 || listDataSource_.empty()) return false;
  const Json& items = listDataSource_[0]["items"];
  return items.is_array() && indexPath.row == static_cast<int>(items.size());
}

// The pointer leads into listDataSource_ and holds only until the list is next replaced or
// extended.
const Json* FoodsListViewController::itemAt(IndexPath indexPath) const {
  int section = listSection(indexPath.section);
  if (section < 0 || section >= static_cast<int>(listDataSource_.size())) return nullptr;
  const Json& items = listDataSource_[section]["items"];
  if (!items.is_array() || indexPath.row >= static_cast<int>(items.size())) return nullptr;
  return &items[indexPath.row];
}

std::optional<double> FoodsListViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section < kFirstListSection) return peoplePicker_->heightForRowAtIndexPath(indexPath);
  if (isMoreRow(indexPath)) return listDataSource_[0]["items"].size() > 1 ? 50 : 80;
  return SupermarketCell::kHeight;
}

std::optional<double> FoodsListViewController::heightForHeaderInSection(TableView&, int section) {
  if (section < kFirstListSection || peoplePicker_->isShowed() || showsSpinner()) return 0;
  return 40;
}

std::shared_ptr<View> FoodsListViewController::viewForHeaderInSection(TableView&, int section) {
  if (section < kFirstListSection || peoplePicker_->isShowed() || showsSpinner() ||
      listSection(section) >= static_cast<int>(listDataSource_.size()))
    return nullptr;
  return foodSectionHeader(listDataSource_[listSection(section)]["section"]);
}

std::shared_ptr<TableViewCell> FoodsListViewController::cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  if (indexPath.section < kFirstListSection) return peoplePicker_->cellForRowAtIndexPath(indexPath);
  if (showsSpinner()) {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({160, 40});
    spinner->startAnimating();
    cell->contentView()->addSubview(spinner);
    return cell;
  }
  if (isMoreRow(indexPath)) {
    auto cell = std::make_shared<TableViewCell>();
    auto label = std::make_shared<Label>(Rect{0, 0, 320, 50});
    label->setText(kMoreText);
    label->setFont(Font::boldSystemFontOfSize(16));
    label->setTextAlignment(platform::render::TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    cell->contentView()->addSubview(label);
    // One indicator serves whichever cell shows this row, so didSelectRowAtIndexPath and the
    // answer handlers can start and stop it without finding the cell.
    cell->contentView()->addSubview(moreJuhua_);
    return cell;
  }
  const Json* item = itemAt(indexPath);
  auto cell = std::make_shared<SupermarketCell>(indexPath.row == 0);
  if (!item) return cell;
  cell->flagType = std::atoi(stringForKey(listDataSource_[listSection(indexPath.section)]["section"], "color").c_str());
  cell->showItem(*item, indexPath, *supermarket_);
  return cell;
}

void FoodsListViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  if (indexPath.section < kFirstListSection) {
    peoplePicker_->didSelectRowAtIndexPath(tableView, indexPath);
    return;
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Keeps a second tap from raising showpage_ again before the page asked for has come; picker
  // rows were dealt with above and still react.
  if (isLoadingData_) return;
  if (isMoreRow(indexPath)) {
    moreJuhua_->setHidden(false);
    moreJuhua_->startAnimating();
    ++showpage_;
    requestSuperMarketData();
    return;
  }
  pushToDetail(indexPath);
}

void FoodsListViewController::pushToDetail(IndexPath indexPath) {
  const Json* item = itemAt(indexPath);
  if (!item) return;
  auto detail = SupermarketDetailViewController::create(*item, stringForKey(*item, "foodname"), cid_, supermarket_);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void FoodsListViewController::supermarketReceiveListData(const Json& data) {
  isLoadingData_ = false;
  moreJuhua_->stopAnimating();
  moreJuhua_->setHidden(true);
  Json sections = foodSections(data);
  // A later page adds its first section's items to the first section on screen: 20 shown plus 15
  // received make 35. If the list is empty, as after an error, the answer replaces it whatever the
  // page number.
  if (showpage_ > 0 && !listDataSource_.empty()) {
    if (!sections.empty())
      for (const Json& item : sections[0]["items"]) listDataSource_[0]["items"].push_back(item);
  } else {
    listDataSource_ = sections;
  }
  // No sections means there is nothing more to load. Otherwise the newest answer's first section
  // decides, and a number other than 0 ends the paging.
  isLast_ = sections.empty() ? 1 : std::atoi(stringForKey(sections[0]["section"], "islast").c_str());
  tableView()->reloadData();
}

void FoodsListViewController::supermarketConnectionError(const platform::http::Error*) {
  isLoadingData_ = false;
  moreJuhua_->stopAnimating();
  moreJuhua_->setHidden(true);
  showNetworkErrorAlert();
  // Items already shown go as well, and isLast_ at 1 leaves no row for loading more.
  listDataSource_ = Json::array();
  isLast_ = 1;
  tableView()->reloadData();
}

// A download can end after its row has scrolled away or the list has changed, so cell and item are
// looked up anew, and the picture is shown only if its file exists.
void FoodsListViewController::supermarketDownloadIconDone(IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(tableView()->cellForRowAtIndexPath(indexPath));
  const Json* item = itemAt(indexPath);
  if (!cell || !item) return;
  if (auto icon = SuperMarket::iconPath(stringForKey(*item, "foodid")); icon && std::filesystem::exists(*icon))
    cell->showIcon(*icon);
}

}  // namespace tavemo
