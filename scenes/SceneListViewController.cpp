/*
 * Shows a page's goods list as a sectioned table under a fixed header picture. The constructor
 * takes a copy of the page's JSON, and the table callbacks, the add button and the icon
 * notifications all look their item up in that copy by index path. loadView builds the views and
 * viewDidLoad connects the table and the supermarket to this object, so the controller must
 * already be owned by a shared_ptr by then. Cells are filled with the help of supermarket_, which
 * reports a finished icon back by index path. A tap on a row's button ends in addToShoppingList,
 * which checks today's list before adding.
 */
#include "scenes/SceneListViewController.h"

#include "account/User.h"
#include "foods/FoodSectionHeader.h"
#include "foods/SupermarketCell.h"
#include "more/ToastNoticeView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/controls/Button.h"
#include "scenes/GoodsCaution.h"
#include "shopping/Todo.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

std::shared_ptr<SceneListViewController> SceneListViewController::initWithPage(std::shared_ptr<ScenePage> page) {
  return std::shared_ptr<SceneListViewController>(new SceneListViewController(std::move(page)));
}

// page_ is declared before listDataSource_ and so is set first, which lets the second initialiser
// read through it. A null page becomes an empty one, and a goods list that is no array becomes an
// empty array, so the size is always a count of sections.
SceneListViewController::SceneListViewController(std::shared_ptr<ScenePage> page)
    : ViewController("ListViewController"),
      page_(page ? std::move(page) : std::make_shared<ScenePage>()),
      listDataSource_(page_->goodsList.is_array() ? page_->goodsList : Json::array()),
      supermarket_(SuperMarket::create()) {}

// The supermarket is held by shared_ptr and handed out by supermarket(), so it can outlive this
// screen; clearing the delegate ends the tie between them.
SceneListViewController::~SceneListViewController() { supermarket_->setIconDownloadDelegate({}); }

void SceneListViewController::loadView() {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
  root->setBackgroundColor(Color::white());
  headerBGView_ = std::make_shared<ImageView>(Image::named("recipeNavBg.jpg"));
  headerBGView_->setFrame({0, 0, 320, 64});
  root->addSubview(headerBGView_);
  // The table starts where the 64-point header ends: 64 + 416 = 480, the height of the root view.
  listTableView_ = std::make_shared<TableView>(Rect{0, 64, 320, 416}, TableViewStyle::Plain);
  listTableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  root->addSubview(listTableView_);
  setView(root);
}

void SceneListViewController::viewDidLoad() {
  // shared_from_this works only once a shared_ptr owns the object, so this wiring cannot move into
  // the constructor.
  auto self = std::dynamic_pointer_cast<SceneListViewController>(shared_from_this());
  listTableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  listTableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  supermarket_->setIconDownloadDelegate(std::static_pointer_cast<SuperMarketIconDownloadDelegate>(self));
}

int SceneListViewController::numberOfSectionsInTableView(TableView&) {
  return static_cast<int>(listDataSource_.size());
}

int SceneListViewController::numberOfRowsInSection(TableView&, int section) {
  // A section without an "items" array has no rows, yet it still counts as a section and still
  // gets its header.
  if (section < 0 || section >= static_cast<int>(listDataSource_.size())) return 0;
  const Json& section_ = listDataSource_[section];
  const Json* items = section_.is_object() && section_.contains("items") ? &section_.at("items") : nullptr;
  return items && items->is_array() ? static_cast<int>(items->size()) : 0;
}

// Returns a pointer into listDataSource_, so it is good only while that array stays unchanged.
// Null means a bad index or a section without items; the item itself may be of any JSON type.
const Json* SceneListViewController::itemAt(IndexPath indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(listDataSource_.size())) return nullptr;
  const Json& section = listDataSource_[indexPath.section];
  if (!section.is_object() || !section.contains("items")) return nullptr;
  const Json& items = section.at("items");
  if (!items.is_array() || indexPath.row < 0 || indexPath.row >= static_cast<int>(items.size())) return nullptr;
  return &items[indexPath.row];
}

std::optional<double> SceneListViewController::heightForRowAtIndexPath(TableView&, IndexPath) {
  return SupermarketCell::kHeight;
}

std::optional<double> SceneListViewController::heightForHeaderInSection(TableView&, int) { return 40; }

std::shared_ptr<View> SceneListViewController::viewForHeaderInSection(TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(listDataSource_.size())) return nullptr;
  const Json& info = listDataSource_[section];
  return foodSectionHeader(info.is_object() && info.contains("section") ? info.at("section") : Json::object());
}

std::shared_ptr<TableViewCell> SceneListViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  // A new cell is made on each call instead of reusing one, so the caution label and the moved
  // title below never carry over to another row.
  auto cell = std::make_shared<SupermarketCell>(indexPath.row == 0);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  const Json* item = itemAt(indexPath);
  // The row was already counted, so an unusable item still needs a cell; it stays blank and has no
  // add button.
  if (!item || !item->is_object()) return cell;
  cell->showItem(*item, indexPath, *supermarket_);
  // The user's diseases are read now, not when the guide was stored: they may have changed.
  std::string caution;
  for (const std::string& line : goodsCautions(*item, User::getInstance()->diseases()))
    caution += (caution.empty() ? "" : "；") + line;
  if (!caution.empty()) {
    // Name and tags move up to make room for two lines of caution.
    Rect t = cell->title()->frame();
    cell->title()->setFrame({t.x, 4, t.width, t.height});
    if (auto tags = cell->tagsBox()) {
      Rect f = tags->frame();
      tags->setFrame({f.x, 26, f.width, f.height});
    }
    auto label = std::make_shared<Label>(Rect{85, 50, 165, 30});
    label->setTag(kCautionTag);
    label->setFont(Font::systemFontOfSize(10));
    label->setTextColor(Color::rgb(190, 70, 30));
    label->setBackgroundColor(Color::clear());
    label->setNumberOfLines(2);
    // Breaking at characters lets a caution without spaces use both lines.
    label->setLineBreakMode(platform::render::LineBreakMode::CharacterWrap);
    label->setText(caution);
    cell->contentView()->addSubview(label);
  }
  // The food is put on the shopping list from its row; the row itself does nothing.
  auto add = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 74, 26});
  add->setTag(kAddButtonTag);
  add->setTitle(kAddTitle);
  add->setTitleFont(Font::boldSystemFontOfSize(11));
  add->setTitleColor(Color::white());
  auto bg = Image::named("scene_add_todo.png");
  // A missing picture gives a null background, and the plain green colour below takes its place.
  add->setBackgroundImage(bg ? bg->stretchableImageWithLeftCapWidth(8, 0) : nullptr);
  if (!bg) add->setBackgroundColor(Color::rgb(90, 140, 60));
  // The table, owned by this controller, holds the cells; a strong capture here would close an
  // ownership cycle. The captured index path keeps pointing at the same food because the data
  // source is not changed after construction.
  std::weak_ptr<SceneListViewController> weak = weakSelf<SceneListViewController>();
  add->addTarget(ControlEventTouchUpInside, [weak, indexPath](Control&) {
    if (auto self = weak.lock()) self->addToShoppingList(indexPath);
  });
  cell->setAccessoryView(add);
  return cell;
}

void SceneListViewController::addToShoppingList(IndexPath indexPath) {
  const Json* item = itemAt(indexPath);
  if (!item) return;
  const std::string name = stringForKey(*item, "foodname");
  const std::string foodID = stringForKey(*item, "foodid");
  if (name.empty()) return;
  auto todo = Todo::getInstance();
  for (const RowMap& row : todo->getTodayTodoList()) {
    // A food with an id is matched by id alone, one without by name. With id "12" a listed row
    // whose item_id is "12" counts as the same food even under another name.
    auto same = row.find(foodID.empty() ? "name" : "item_id");
    if (same != row.end() && same->second == (foodID.empty() ? name : foodID)) {
      showToast(kAlreadyToast);
      return;
    }
  }
  // A result of zero or less is taken as not added, so neither the notification nor the toast
  // follows. The notification is posted after the insert, so observers that count the list find
  // the new row.
  if (todo->addNew(name, "", foodID) <= 0) return;
  platform::NotificationCenter::defaultCenter().post("refreshIconNum");
  showToast(kAddedToast);
}

void SceneListViewController::showToast(const std::string& text) {
  auto toast = ToastNoticeView::initWithText(text);
  Size label = toast->textLabel()->frame().size();
  const double width = label.width + 20, height = label.height + 10;
  // The lower edge stays 60 points above 480 whatever the text: a 100 × 20 label gives a 120 × 30
  // toast at x = 100, y = 390.
  toast->setFrame({(320 - width) / 2, 480 - height - 60, width, height});
  toast->setAlpha(0);
  view()->addSubview(toast);
  // In over 0.5 s, shown for 1 s, out over 0.3 s, then gone.
  View::animate(0.5, [toast] { toast->setAlpha(1); });
  // The 1.5 s start together with the fade-in, so they cover its 0.5 s and the 1 s of display. The
  // strong captures keep the toast alive until it is removed.
  platform::RunLoop::main().performAfter(1.5, [toast] {
    View::animate(0.3, [toast] { toast->setAlpha(0); }, [toast](bool) { toast->removeFromSuperview(); });
  });
}

void SceneListViewController::supermarketDownloadIconDone(IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<SupermarketCell>(listTableView_->cellForRowAtIndexPath(indexPath));
  const Json* item = itemAt(indexPath);
  // The row may have no cell in the table by the time its icon arrives; there is then nothing to
  // update.
  if (!cell || !item) return;
  if (auto icon = SuperMarket::iconPath(stringForKey(*item, "foodid")); icon && std::filesystem::exists(*icon))
    cell->showIcon(*icon);
  // The spinner stops even when no icon file was found, so it cannot turn forever.
  cell->loading()->stopAnimating();
  cell->loading()->setHidden(true);
}

}  // namespace tavemo
