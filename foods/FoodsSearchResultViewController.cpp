/*
 * Runs a food search and shows its answer in a table shared with the people picker. The picker's
 * sections come first, then the search bar's row, then the results, so a table section is shifted
 * before it indexes listDataSource_. A search enters through doSearch, which sets Searching and
 * asks supermarket_; the answer returns through supermarketReceiveListData to showResults, a
 * failure through supermarketConnectionError. Each of these steps ends in a reload, because the
 * row methods read loadingStatus_ and listDataSource_ afresh. viewDidLoad must have run before a
 * search, since it makes the picker, the bar and the footer.
 */
#include "foods/FoodsSearchResultViewController.h"

#include "account/User.h"
#include "foods/FoodSections.h"
#include "foods/FoodsListViewController.h"
#include "foods/SupermarketCell.h"
#include "foods/SupermarketDetailViewController.h"
#include "foods/WaitingTableView.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Animation.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;

// Loading the screen calls shared_from_this, which needs a shared_ptr to own the object already;
// the constructor is private so that callers get one here.
std::shared_ptr<FoodsSearchResultViewController> FoodsSearchResultViewController::create(int cid) {
  return std::shared_ptr<FoodsSearchResultViewController>(new FoodsSearchResultViewController(cid));
}

FoodsSearchResultViewController::FoodsSearchResultViewController(int cid)
    : cid_(cid), supermarket_(SuperMarket::create()) {
  // Laid out for an opaque bar; the scene container's is translucent.
  setExtendsUnderTranslucentBar(false);
  setTitle(platform::localizedString("FoodsSearchResultViewController.title"));
}

FoodsSearchResultViewController::~FoodsSearchResultViewController() {
  // supermarket_ is also handed to the detail screens and may outlive this one, so both delegates
  // are emptied.
  supermarket_->setIconDownloadDelegate({});
  supermarket_->setDelegate({});
}

void FoodsSearchResultViewController::loadView() {
  auto root = std::make_shared<View>(frameFromContainer());
  root->setBackgroundColor(Color::white());
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // The screen holds the table, so the closure keeps a weak pointer; a strong one would tie the
  // two into a cycle that is never freed. Once the screen is gone the closure answers false.
  std::weak_ptr<FoodsSearchResultViewController> weak =
      std::dynamic_pointer_cast<FoodsSearchResultViewController>(shared_from_this());
  auto table = std::make_shared<WaitingTableView>(root->bounds(), [weak] {
    auto screen = weak.lock();
    return screen && screen->loadingStatus() == Searching;
  });
  table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(table);
  adoptTableView(table);
  setView(root);
}

void FoodsSearchResultViewController::viewDidLoad() {
  auto self = std::dynamic_pointer_cast<FoodsSearchResultViewController>(shared_from_this());
  // Delegates are set here and not in the constructor, where shared_from_this has no owner to
  // share yet.
  supermarket_->setDelegate(std::static_pointer_cast<SuperMarketDelegate>(self));
  supermarket_->setIconDownloadDelegate(std::static_pointer_cast<SuperMarketIconDownloadDelegate>(self));
  peoplePicker_ = std::make_unique<PeoplePickerDataSource>(std::static_pointer_cast<PeoplePickerDelegate>(self));
  peoplePicker_->setBeLovedForWhat(
      platform::localizedString("FoodsSearchResultViewController.peoplePicker.beLovedForWhat"));
  headerBackground_.setImage(*this, platform::render::Image::named(FoodsListViewController::kNormalHeaderPicture));
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);

  // One bar is made here and moved into whichever cell shows it, so its text outlasts table
  // reloads.
  searchBar_ = std::make_shared<SearchBar>(Rect{0, 0, 320, SearchBar::kHeight});
  searchBar_->setBackgroundHidden(true);
  searchBar_->setDelegate(std::static_pointer_cast<SearchBarDelegate>(self));
  searchBar_->setCancelButtonTitle(platform::localizedString("FoodsSearchResultViewController.cancelButton.title"));
  searchBar_->setTintColor(Color::white());

  // Fixed frames in the root view: one covers y 64 to 109, the other starts at 153, which leaves a
  // strip of 44 points undimmed between them.
  overlayBelow_ = std::make_shared<View>(Rect{0, 153, 320, 372});
  overlayTop_ = std::make_shared<View>(Rect{0, 64, 320, 45});
  for (const auto& overlay : {overlayBelow_, overlayTop_}) {
    overlay->setBackgroundColor(Color::black());
    overlay->setAlpha(0);
  }
  loadingPic_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loadingPic_->setCenter({160, 240});
  loadingPic_->setHidden(true);
  view()->addSubview(loadingPic_);

  listFooterLabel_ = std::make_shared<Label>(Rect{15, 0, 290, 60});
  listFooterLabel_->setFont(Font::systemFontOfSize(15));
  listFooterLabel_->setTextColor(Color::rgb(110, 110, 110));
  listFooterLabel_->setTextAlignment(platform::render::TextAlignment::Center);
  listFooterLabel_->setNumberOfLines(0);
  listFooterLabel_->setBackgroundColor(Color::clear());
  listFooterLabel_->setHidden(true);
  tableView()->setTableFooterView(listFooterLabel_);

  auto user = User::getInstance();
  user->reloadAllUserData();
  // With nobody chosen the picker opens at once, and the bar stays hidden until
  // peoplePickerConfirm shows it. open() reloads table sections, so the picker and the bar must
  // exist by now.
  if (user->getBelovedList().empty()) {
    searchBar_->setHidden(true);
    peoplePicker_->open();
  }
  tableView()->reloadData();
}

// Searching counts one section for the spinner's row. A failure sets Idle but keeps the earlier
// answer, of which at most the first section shows: with three sections held, Results gives 3 and
// Idle gives 1. Before the first search the list is empty and the count is 0.
int FoodsSearchResultViewController::resultSections() const {
  if (loadingStatus_ == Searching) return 1;
  int sections = static_cast<int>(listDataSource_.size());
  return loadingStatus_ == Results ? sections : std::min(sections, 1);
}

int FoodsSearchResultViewController::numberOfSectionsInTableView(TableView&) {
  return kSearchBarSection + 1 + resultSections();
}

int FoodsSearchResultViewController::numberOfRowsInSection(TableView&, int section) {
  if (section < kSearchBarSection) return peoplePicker_->numberOfRowsInSection(section);
  if (section == kSearchBarSection) return 1;
  // An open picker empties the result sections but leaves their number alone. The test comes
  // before the one for Searching, so the spinner's row disappears too.
  if (peoplePicker_->isShowed()) return 0;
  if (loadingStatus_ == Searching) return 1;
  // resultSections keeps this index inside the list; a section whose items are not an array has no
  // rows.
  const Json& items = listDataSource_[section - kSearchBarSection - 1]["items"];
  return items.is_array() ? static_cast<int>(items.size()) : 0;
}

// Returns null for the picker's and the bar's sections, whose index is negative, for rows past the
// end, and during a search, when the list still holds the previous answer. The pointer leads into
// listDataSource_ and is good only until showResults replaces it.
const Json* FoodsSearchResultViewController::itemAt(IndexPath indexPath) const {
  int index = indexPath.section - kSearchBarSection - 1;
  if (loadingStatus_ == Searching || index < 0 || index >= static_cast<int>(listDataSource_.size())) return nullptr;
  const Json& items = listDataSource_[index]["items"];
  if (!items.is_array() || indexPath.row >= static_cast<int>(items.size())) return nullptr;
  return &items[indexPath.row];
}

std::optional<double> FoodsSearchResultViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section < kSearchBarSection) return peoplePicker_->heightForRowAtIndexPath(indexPath);
  if (indexPath.section == kSearchBarSection) return SearchBar::kHeight;
  return SupermarketCell::kHeight;
}

std::shared_ptr<TableViewCell> FoodsSearchResultViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section < kSearchBarSection) return peoplePicker_->cellForRowAtIndexPath(indexPath);
  if (indexPath.section == kSearchBarSection || loadingStatus_ == Searching) {
    auto cell = std::make_shared<TableViewCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (indexPath.section == kSearchBarSection) {
      // The bar may still sit in a cell from an earlier load, so it is taken out before it joins
      // this one.
      searchBar_->removeFromSuperview();
      cell->contentView()->addSubview(searchBar_);
    } else {
      auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
      spinner->setCenter({160, 40});
      spinner->startAnimating();
      cell->contentView()->addSubview(spinner);
    }
    return cell;
  }
  auto cell = std::make_shared<SupermarketCell>(indexPath.row == 0);
  const Json* item = itemAt(indexPath);
  if (!item) return cell;
  const Json& section = listDataSource_[indexPath.section - kSearchBarSection - 1];
  // The flag belongs to the section and arrives as text, so its rows share one number: "2" gives
  // 2, and text that does not start with a number gives 0.
  cell->flagType = std::atoi(stringForKey(section["section"], "color").c_str());
  cell->showItem(*item, indexPath, *supermarket_);
  return cell;
}

void FoodsSearchResultViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  if (indexPath.section < kSearchBarSection) {
    // The bar is hidden before the picker handles the tap; peoplePickerConfirm brings it back.
    if (indexPath.section == 0 && !peoplePicker_->isShowed()) searchBar_->setHidden(true);
    peoplePicker_->didSelectRowAtIndexPath(tableView, indexPath);
    return;
  }
  tableView.deselectRowAtIndexPath(indexPath, true);
  const Json* item = itemAt(indexPath);
  // The bar's row and the spinner's row have no item, so a tap there ends here.
  if (!item) return;
  auto detail = SupermarketDetailViewController::create(*item, stringForKey(*item, "foodname"), cid_, supermarket_);
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void FoodsSearchResultViewController::searchBarActivate(bool active) {
  auto table = tableView();
  // The overlays have fixed places, so the table goes to its top and is then locked against
  // scrolling and selection while the bar is edited.
  table->setContentOffset({0, 0});
  table->setAllowsSelection(!active);
  table->setScrollEnabled(!active);
  searchBar_->setShowsCancelButton(active, true);
  if (active) {
    if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, false);
    // Both overlays lie over the root view, outside the table, so they do not scroll.
    for (const auto& overlay : {overlayBelow_, overlayTop_}) {
      // Removing and adding again puts the overlay in front of the other subviews.
      overlay->removeFromSuperview();
      view()->addSubview(overlay);
    }
    Animator::shared().begin("FadeIn");
    Animator::shared().setDuration(0.5);
    overlayBelow_->setAlpha(0.6);
    overlayTop_->setAlpha(0.3);
    Animator::shared().commit();
  } else {
    for (const auto& overlay : {overlayBelow_, overlayTop_}) {
      overlay->removeFromSuperview();
      // Reset to clear, so that the next fade starts from 0.
      overlay->setAlpha(0);
    }
    searchBar_->resignFirstResponder();
  }
}

void FoodsSearchResultViewController::searchBarTextDidBeginEditing(SearchBar&) { searchBarActivate(true); }

void FoodsSearchResultViewController::searchBarCancelButtonClicked(SearchBar& bar) {
  bar.setText("");
  searchBarActivate(false);
}

void FoodsSearchResultViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  // An empty text is answered inside this call, so its result is in place before the table is
  // unlocked. Unlike cancel, a search leaves the text in the bar, where peoplePickerConfirm can
  // pick it up again.
  doSearch(bar.text());
  searchBarActivate(false);
}

void FoodsSearchResultViewController::doSearch(const std::string& keyword) {
  keyword_ = keyword;
  loadingStatus_ = Searching;
  listFooterLabel_->setHidden(true);
  tableView()->reloadData();
  // No request goes out for an empty keyword: showResults runs before doSearch returns, so the
  // spinner state set above ends at once.
  if (keyword.empty()) {
    showResults(Json::array());
    return;
  }
  loadingPic_->setHidden(false);
  loadingPic_->startAnimating();
  auto user = User::getInstance();
  // User data are read again first, so the request carries the people the picker has just saved.
  user->reloadAllUserData();
  // The search uses category 0 whatever cid_ holds; cid_ is only passed on to the detail screen.
  supermarket_->setCIDAndUserInfo(0, user->getUserInfo());
  supermarket_->startSearchWithKeyword(keyword);
  platform::Analytics::shared().logEvent("ENTER_FOOD_SEARCH", {{"keyword", keyword}});
}

void FoodsSearchResultViewController::showResults(const Json& sections) {
  // Status and list are replaced before the picker closes, because close() reloads table sections
  // and the row methods then read both.
  loadingStatus_ = Results;
  listDataSource_ = foodSections(sections);
  tableView()->setScrollEnabled(true);
  if (peoplePicker_->isShowed()) peoplePicker_->close();
  loadingPic_->stopAnimating();
  loadingPic_->setHidden(true);
  if (listDataSource_.empty()) {
    std::string text = platform::localizedString("FoodsSearchResultViewController.noResult");
    // The first "%@" gives way to the keyword: "No %@" with "tea" becomes "No tea". A text without
    // the marker is shown as it stands.
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, keyword_);
    listFooterLabel_->setText(text);
    listFooterLabel_->setHidden(false);
  }
  tableView()->reloadData();
}

void FoodsSearchResultViewController::supermarketReceiveListData(const Json& data) { showResults(data); }

void FoodsSearchResultViewController::supermarketConnectionError(const platform::http::Error*) {
  // listDataSource_ is left untouched, so resultSections can still offer the first section of the
  // previous answer.
  loadingStatus_ = Idle;
  loadingPic_->stopAnimating();
  loadingPic_->setHidden(true);
  showNetworkErrorAlert();
  tableView()->reloadData();
}

void FoodsSearchResultViewController::supermarketDownloadIconDone(IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(tableView()->cellForRowAtIndexPath(indexPath));
  const Json* item = itemAt(indexPath);
  // The icon may arrive after its row has scrolled away or a new search has begun; then there is
  // no cell or no item and nothing is drawn.
  if (!cell || !item) return;
  if (auto icon = SuperMarket::iconPath(stringForKey(*item, "foodid")); icon && std::filesystem::exists(*icon))
    cell->showIcon(*icon);
}

// The picker calls this after it has saved and closed. A keyword still in the bar is searched
// again for the new people; otherwise the rows are only read again.
void FoodsSearchResultViewController::peoplePickerConfirm() {
  searchBar_->setHidden(false);
  if (!searchBar_->text().empty()) doSearch(searchBar_->text());
  else tableView()->reloadData();
}

}  // namespace tavemo
