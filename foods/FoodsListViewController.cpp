#include "foods/FoodsListViewController.h"

#include "account/User.h"
#include "foods/SupermarketCell.h"
#include "foods/SupermarketDetailViewController.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/render/TextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

namespace {

// The list's table, which also lets a driver wait for the answer, as a person waits.
class FoodsTableView : public TableView {
 public:
  FoodsTableView(const Rect& frame, std::weak_ptr<FoodsListViewController> owner)
      : TableView(frame, TableViewStyle::Plain), owner_(std::move(owner)) {}
  DriverActions driverActions() override {
    DriverActions actions = TableView::driverActions();
    std::weak_ptr<FoodsListViewController> owner = owner_;
    actions.push_back({"wait for list", [owner](DriverInput& input, const std::string&) {
                         auto screen = owner.lock();
                         if (!screen) return false;
                         platform::RunLoop::main().runUntil([&] { return !screen->isLoadingData(); }, 30);
                         input.settle();
                         return !screen->isLoadingData();
                       }});
    return actions;
  }

 private:
  std::weak_ptr<FoodsListViewController> owner_;
};

}  // namespace

std::shared_ptr<FoodsListViewController> FoodsListViewController::create(int cid) {
  return std::shared_ptr<FoodsListViewController>(new FoodsListViewController(cid));
}

FoodsListViewController::FoodsListViewController(int cid) : cid_(cid), supermarket_(SuperMarket::create()) {
  setTitle(platform::localizedString(titleKey(cid)));
}

FoodsListViewController::~FoodsListViewController() {
  supermarket_->setIconDownloadDelegate({});
  supermarket_->setDelegate({});
}

std::string FoodsListViewController::titleKey(int cid) {
  // The fourth category shares its title with the tonic list.
  return "FoodsListViewController.title." + std::to_string(cid == 21 ? 11 : cid);
}

std::string FoodsListViewController::headerPicture(int cid) {
  return cid >= 18 && cid <= 21 ? "food" + std::to_string(cid) + ".jpg" : "normalHeaderBg.jpg";
}

void FoodsListViewController::loadView() {
  auto root = std::make_shared<View>(frameFromContainer());
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto table = std::make_shared<FoodsTableView>(
      root->bounds(), std::dynamic_pointer_cast<FoodsListViewController>(shared_from_this()));
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(table);
  adoptTableView(table);
  setView(root);
}

void FoodsListViewController::viewDidLoad() {
  auto self = std::dynamic_pointer_cast<FoodsListViewController>(shared_from_this());
  supermarket_->setDelegate(std::static_pointer_cast<SuperMarketDelegate>(self));
  supermarket_->setIconDownloadDelegate(std::static_pointer_cast<SuperMarketIconDownloadDelegate>(self));
  platform::Analytics::shared().logEvent("ENTER_FOODLIST", {{"cid", std::to_string(cid_)}});
  auto user = User::getInstance();
  user->reloadAllUserData();
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  moreJuhua_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  moreJuhua_->setTag(999);
  moreJuhua_->setCenter({113, 25});
  moreJuhua_->setHidden(true);
  if (!user->getBelovedList().empty()) {
    requestSuperMarketData();
  } else {
    noPeople_ = true;
    tableView()->reloadData();
  }
}

void FoodsListViewController::requestSuperMarketData() {
  isLoadingData_ = true;
  supermarket_->setCIDAndUserInfo(cid_, User::getInstance()->getUserInfo());
  showpage_ <= 0 ? supermarket_->start() : supermarket_->startForPage(showpage_);
  tableView()->reloadData();
}

int FoodsListViewController::numberOfSectionsInTableView(TableView&) {
  if (noPeople_) return 1;
  if (isLoadingData_ && listDataSource_.empty()) return 1;
  return static_cast<int>(listDataSource_.size());
}

int FoodsListViewController::numberOfRowsInSection(TableView&, int section) {
  if (noPeople_) return 1;
  if (isLoadingData_ && listDataSource_.empty()) return 1;
  const Json& items = listDataSource_[section]["items"];
  int rows = items.is_array() ? static_cast<int>(items.size()) : 0;
  if (section == 0 && isLast_ == 0) ++rows;
  return rows;
}

bool FoodsListViewController::isMoreRow(IndexPath indexPath) const {
  if (indexPath.section != 0 || isLast_ != 0 || listDataSource_.empty()) return false;
  const Json& items = listDataSource_[0]["items"];
  return items.is_array() && indexPath.row == static_cast<int>(items.size());
}

const Json* FoodsListViewController::itemAt(IndexPath indexPath) const {
  if (indexPath.section >= static_cast<int>(listDataSource_.size())) return nullptr;
  const Json& items = listDataSource_[indexPath.section]["items"];
  if (!items.is_array() || indexPath.row >= static_cast<int>(items.size())) return nullptr;
  return &items[indexPath.row];
}

std::optional<double> FoodsListViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (isMoreRow(indexPath)) return listDataSource_[0]["items"].size() > 1 ? 50 : 80;
  return SupermarketCell::kHeight;
}

std::optional<double> FoodsListViewController::heightForHeaderInSection(TableView&, int section) {
  if (noPeople_ || (isLoadingData_ && listDataSource_.empty())) return 0;
  return 40;
}

std::shared_ptr<View> FoodsListViewController::viewForHeaderInSection(TableView&, int section) {
  if (noPeople_ || (isLoadingData_ && listDataSource_.empty()) || section >= static_cast<int>(listDataSource_.size()))
    return nullptr;
  const Json& info = listDataSource_[section]["section"];
  std::string title = stringForKey(info, "title");
  std::string color = stringForKey(info, "color");
  auto header = std::make_shared<View>(Rect{0, 0, 320, 40});
  const Font font = Font::named("STHeitiSC-Medium", 11);
  double w = platform::render::TextMeasurer::sizeWithFont(title, font, {1000, 0}).width + 26;
  auto flag = std::make_shared<Button>(ButtonType::Custom, Rect{325 - w, 3, w, 30});
  flag->setTitle(title);
  flag->setTitleFont(font);
  auto bg = Image::named("flag" + color + ".png");
  flag->setBackgroundImage(bg ? bg->stretchableImageWithLeftCapWidth(13, 0) : nullptr);
  flag->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
  flag->setTitleEdgeInsets({0, 0, 0, 12});
  if (color == "4") {
    flag->setTitleColor(Color::rgb(128, 128, 128));
    flag->setTitleColor(Color::white(), ControlStateHighlighted);
  } else {
    flag->setTitleColor(Color::white());
    flag->setTitleShadowOffset({0, platform::DeviceInfo::current().screenScale == 2 ? -0.5 : -1});
  }
  if (!bg) flag->setBackgroundColor(color == "4" ? Color::rgb(220, 220, 220) : Color::rgb(90, 140, 60));
  header->addSubview(flag);
  return header;
}

std::shared_ptr<TableViewCell> FoodsListViewController::cellForRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  if (noPeople_ || (isLoadingData_ && listDataSource_.empty())) {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (noPeople_) {
      cell->textLabel()->setText(platform::localizedString("PeoplePickerDataSource.msg2"));
    } else {
      auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
      spinner->setCenter({160, 40});
      spinner->startAnimating();
      cell->contentView()->addSubview(spinner);
    }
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
    cell->contentView()->addSubview(moreJuhua_);
    return cell;
  }
  const Json* item = itemAt(indexPath);
  auto cell = std::make_shared<SupermarketCell>(indexPath.row == 0);
  if (!item) return cell;
  cell->flagType = std::atoi(stringForKey(listDataSource_[indexPath.section]["section"], "color").c_str());
  cell->showItem(*item, indexPath, *supermarket_);
  return cell;
}

void FoodsListViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (noPeople_ || isLoadingData_) return;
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
  Json sections = data.is_array() ? data : Json::array();
  if (showpage_ > 0 && !listDataSource_.empty()) {
    if (!sections.empty() && sections[0].contains("items") && sections[0]["items"].is_array())
      for (const Json& item : sections[0]["items"]) listDataSource_[0]["items"].push_back(item);
  } else {
    listDataSource_ = sections;
  }
  isLast_ = sections.empty() ? 1 : std::atoi(stringForKey(sections[0]["section"], "islast").c_str());
  tableView()->reloadData();
}

void FoodsListViewController::supermarketConnectionError(const platform::http::Error*) {
  isLoadingData_ = false;
  moreJuhua_->stopAnimating();
  moreJuhua_->setHidden(true);
  auto alert = std::make_shared<AlertView>(platform::localizedString("networkError"), "",
                                           std::weak_ptr<AlertViewDelegate>(),
                                           platform::localizedString("cancelButtonTitle.iSee"), std::vector<std::string>{});
  alert->show();
  listDataSource_ = Json::array();
  isLast_ = 1;
  tableView()->reloadData();
}

void FoodsListViewController::supermarketDownloadIconDone(IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(tableView()->cellForRowAtIndexPath(indexPath));
  const Json* item = itemAt(indexPath);
  if (!cell || !item) return;
  if (auto icon = SuperMarket::iconPath(stringForKey(*item, "foodid")); icon && std::filesystem::exists(*icon))
    cell->showIcon(*icon);
}

}  // namespace tavemo
