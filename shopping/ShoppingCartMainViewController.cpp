#include "shopping/ShoppingCartMainViewController.h"

#include "account/SyncRefusals.h"
#include "account/UnsyncedMark.h"
#include "account/User.h"
#include "kit/NavigationButtons.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shopping/ShoppingCartAddItemViewController.h"
#include "shopping/ShoppingCartHistoryViewController.h"
#include "shopping/ShoppingItemLabel.h"
#include "shopping/Todo.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {
const Color kListBackground = Color::rgb(240, 240, 240);
const Point kReadmeCentre{160, 155};
constexpr double kToolbarOverlap = 1;  // the list runs one point under the toolbar
constexpr const char* kItemCell = "ShoppingItemCell";

// A row without a status, or with one other than "1", counts as open.
bool isDone(const RowMap& row) {
  auto status = row.find("status");
  return status != row.end() && status->second == "1";
}

std::string field(const RowMap& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}
}  // namespace

ShoppingCartMainViewController::ShoppingCartMainViewController() { setTitle("购物清单"); }
ShoppingCartMainViewController::~ShoppingCartMainViewController() = default;

void ShoppingCartMainViewController::loadView() {
  TableScreen::loadView();
  const Rect bounds = view()->bounds();
  tableView()->setFrame({0, 0, bounds.width, bounds.height - Toolbar::kHeight + kToolbarOverlap});
  toolBar_ = std::make_shared<Toolbar>(Rect{0, bounds.height - Toolbar::kHeight, bounds.width, Toolbar::kHeight});
  toolBar_->setBarStyle(BarStyle::Black);
  // The flexible top margin keeps the toolbar at the bottom edge when the view changes height.
  toolBar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
  view()->addSubview(toolBar_);
}

void ShoppingCartMainViewController::viewDidLoad() {
  auto backButton = makeBarPictureButton({0, 0, 55, 44}, "back", kBackButtonTag);
  backButton->addTarget(ControlEventTouchUpInside, action(&ShoppingCartMainViewController::back));
  setLeftNavigationButton(*this, backButton);

  // The bar items live as long as this screen and hold these handlers; a strong pointer in them
  // would keep the screen alive for good.
  std::weak_ptr<ShoppingCartMainViewController> weak = weakSelf<ShoppingCartMainViewController>();
  auto call = [weak](void (ShoppingCartMainViewController::*method)()) {
    return [weak, method](BarButtonItem&) {
      if (auto self = weak.lock()) (self.get()->*method)();
    };
  };
  navigationItem()->setRightBarButtonItem(
      BarButtonItem::withTitle("历史记录", BarButtonItemStyle::Bordered, call(&ShoppingCartMainViewController::goToHistory)));

  tableView()->setBackgroundColor(kListBackground);
  view()->setBackgroundColor(kListBackground);

  // Flexible spaces spread the items over the bar: five entries with the composer, three without.
  std::vector<std::shared_ptr<BarButtonItem>> items{
      BarButtonItem::withSystemItem(BarButtonSystemItem::Add, call(&ShoppingCartMainViewController::add)),
      BarButtonItem::flexibleSpace()};
  // No composer on this device: the compose item and its space are left out.
  if (MessageComposeViewController::canSendText()) {
    items.push_back(
        BarButtonItem::withSystemItem(BarButtonSystemItem::Compose, call(&ShoppingCartMainViewController::sendMsg)));
    items.push_back(BarButtonItem::flexibleSpace());
  }
  items.push_back(BarButtonItem::withImage(Image::named("check.png"), BarButtonItemStyle::Plain,
                                           call(&ShoppingCartMainViewController::checkAll)));
  // Tags go by kind and not by position, since the check item is at index 4 or 2 depending on the
  // composer; being last, it is found by back().
  for (const auto& item : items) {
    if (item->systemItem() == BarButtonSystemItem::Add) item->setTag(kAddItemTag);
    if (item->systemItem() == BarButtonSystemItem::Compose) item->setTag(kComposeItemTag);
  }
  // Must come before the move below, which hands the items over.
  items.back()->setTag(kCheckAllItemTag);
  toolBar_->setItems(std::move(items));
}

void ShoppingCartMainViewController::viewWillAppear(bool animated) {
  TableScreen::viewWillAppear(animated);
  isShowNavigationButtons(*this, true, {kBackButtonTag});
  loadTodoList();
}

void ShoppingCartMainViewController::viewDidAppear(bool) { updateReadme(); }

void ShoppingCartMainViewController::loadTodoList() {
  // List and refusals are both read before the reload, because cellForRowAtIndexPath uses both;
  // unsynced_ is looked up by row id.
  todayList_ = Todo::getInstance()->getTodayTodoList();
  unsynced_ = SyncRefusals::reasons("todolist", *dao::getInstance(), User::currentLogInID());
  tableView()->reloadData();
  // Items arriving take the guide away at once; an empty list shows it when the screen has appeared.
  if (!todayList_.empty()) updateReadme();
}

// May be called repeatedly: a guide already showing is kept, and resetting the pointer lets a
// later empty list make a new one.
void ShoppingCartMainViewController::updateReadme() {
  if (!todayList_.empty()) {
    if (readme_) readme_->removeFromSuperview();
    readme_.reset();
    return;
  }
  if (readme_) return;
  readme_ = std::make_shared<ImageView>(Image::named("shopping_cart_readme.png"));
  readme_->setCenter(kReadmeCentre);
  readme_->setUserInteractionEnabled(false);
  view()->addSubview(readme_);
}

void ShoppingCartMainViewController::pushItemScreen(const std::string& todoID, const std::string& title,
                                                    const std::string& name) {
  // Checked before the back button is hidden, so that without a navigation controller the screen
  // stays as it was.
  auto nav = navigationController();
  if (!nav) return;
  auto item = std::make_shared<ShoppingCartAddItemViewController>();
  // All three are set before the push, as the item screen reads title and name when its view
  // loads.
  item->setTodoID(todoID);
  item->setTodoTitle(title);
  item->setTodoName(name);
  isShowNavigationButtons(*this, false, {kBackButtonTag});
  nav->pushViewController(item, true);
}

// The id "0" makes the pushed screen add instead of rename.
void ShoppingCartMainViewController::add() { pushItemScreen("0", "购物清单", ""); }

void ShoppingCartMainViewController::goToHistory() {
  auto nav = navigationController();
  if (!nav) return;
  isShowNavigationButtons(*this, false, {kBackButtonTag});
  nav->pushViewController(std::make_shared<ShoppingCartHistoryViewController>(), true);
}

void ShoppingCartMainViewController::back() {
  isShowNavigationButtons(*this, false, {kBackButtonTag});
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ShoppingCartMainViewController::checkAll() {
  auto sheet = std::make_shared<ActionSheet>("", weakSelf<ShoppingCartMainViewController>(),
                                             std::optional<std::string>("取消"),
                                             std::optional<std::string>("标记全部为完成"), std::vector<std::string>{});
  sheet->setActionSheetStyle(ActionSheetStyle::BlackOpaque);
  sheet->showInView(view());
}

void ShoppingCartMainViewController::actionSheetClickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) {
  // Any other button, such as cancel, changes nothing.
  if (buttonIndex != actionSheet.destructiveButtonIndex()) return;
  Todo::clearAll();
  // clearAll works on the stored rows and not on todayList_, so the list is read again.
  loadTodoList();
}

void ShoppingCartMainViewController::sendMsg() {
  // Read afresh from the store; finished rows go into the message too. Items "土豆" and "牛奶" give
  // "购物清单：土豆，牛奶".
  Rows list = Todo::getInstance()->getTodayTodoList();
  if (list.empty()) {
    auto alert = std::make_shared<AlertView>("发送购物清单", "整理好购物清单后，你可以点这里以短信发送给别人。",
                                             std::weak_ptr<AlertViewDelegate>(), std::optional<std::string>("知道了"),
                                             std::vector<std::string>{});
    alert->show();
    return;
  }
  std::string names;
  for (const RowMap& row : list) {
    if (!names.empty()) names += "，";
    names += field(row, "name");
  }
  // The composer is shown with the default status bar; messageComposeViewControllerDidFinish puts
  // the black one back and closes the composer, so the delegate has to be set.
  Application::shared().setStatusBarStyle(StatusBarStyle::Default, true);
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setBody("购物清单：" + names);
  composer->setMessageComposeDelegate(weakSelf<ShoppingCartMainViewController>());
  presentModalViewController(composer, true);
}

void ShoppingCartMainViewController::messageComposeViewControllerDidFinish(MessageComposeViewController&,
                                                                           MessageComposeResult result) {
  // Other results close the composer without an alert; the steps after this block run whatever the
  // result.
  if (result == MessageComposeResult::Sent) {
    auto alert = std::make_shared<AlertView>("短信发送成功", "", std::weak_ptr<AlertViewDelegate>(),
                                             std::optional<std::string>("知道了"), std::vector<std::string>{});
    alert->show();
  }
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackOpaque, true);
  dismissModalViewControllerAnimated(true);
}

int ShoppingCartMainViewController::numberOfRowsInSection(TableView&, int) {
  return static_cast<int>(todayList_.size());
}

std::shared_ptr<TableViewCell> ShoppingCartMainViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  // Rows are small and few; a fresh cell keeps a reused one from showing an old tick.
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kItemCell);
  // at throws for a row past the end, so todayList_ must keep in step with what the table was
  // told.
  const RowMap& row = todayList_.at(static_cast<std::size_t>(indexPath.row));
  const bool done = isDone(row);
  if (!done) cell->setBackgroundColor(Color::white());
  cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
  cell->contentView()->addSubview(shoppingItemLabel(field(row, "name"), done));

  auto tick = std::make_shared<Button>(ButtonType::Custom, Rect{0, 0, 45, 44});
  tick->setTag(indexPath.row);
  auto picture = std::make_shared<ImageView>(tick->bounds());
  picture->setImage(Image::named(done ? "todo_checked.png" : "todo_normal.png"));
  // Otherwise the picture could take the tap meant for the button around it.
  picture->setUserInteractionEnabled(false);
  // checkTodo finds the picture as the button's first subview.
  tick->addSubview(picture);
  std::weak_ptr<ShoppingCartMainViewController> weak = weakSelf<ShoppingCartMainViewController>();
  // The handler hangs on a button inside this screen's own table, hence the weak pointer; the cast
  // holds because sender is that button.
  tick->addTarget(ControlEventTouchUpInside, [weak](Control& sender) {
    if (auto self = weak.lock()) self->checkTodo(static_cast<Button&>(sender));
  });
  cell->contentView()->addSubview(tick);
  auto unsynced = unsynced_.find(field(row, "id"));
  if (unsynced != unsynced_.end()) cell->contentView()->addSubview(unsyncedMark({232, 12}, unsynced->second));
  return cell;
}

// The local row already has its new state when the table reloads, so the store is not read again.
// Unticking reloads at once; ticking plays a short animation first.
void ShoppingCartMainViewController::checkTodo(Button& sender) {
  const int row = sender.tag();
  if (row < 0 || static_cast<std::size_t>(row) >= todayList_.size()) return;
  RowMap& item = todayList_[static_cast<std::size_t>(row)];
  auto picture = sender.subviews().empty() ? nullptr : std::dynamic_pointer_cast<ImageView>(sender.subviews().front());
  if (isDone(item)) {
    item["status"] = "0";
    Todo::getInstance()->unCheck(field(item, "id"));
    if (picture) picture->setImage(Image::named("todo_normal.png"));
    tableView()->reloadData();
    return;
  }
  item["status"] = "1";
  Todo::getInstance()->check(field(item, "id"));
  if (picture) {
    sender.setHidden(true);
    const Rect frame = sender.bounds();
    const double grow = kTickGrowPoints;
    // Grows the picture evenly around its centre: with a grow of 5 points, a frame of 0, 0, 45, 44
    // becomes -5, -5, 55, 54. The animation then shrinks it back.
    picture->setFrame({frame.x - grow, frame.y - grow, frame.width + 2 * grow, frame.height + 2 * grow});
    picture->setImage(Image::named("todo_checked.png"));
    sender.setHidden(false);
    // The closure refers to locals, so it has to run before checkTodo returns.
    View::animate(kTickShrinkSeconds, [&] { picture->setFrame(frame); });
  }
  std::weak_ptr<ShoppingCartMainViewController> weak = weakSelf<ShoppingCartMainViewController>();
  // The reload gives the row its finished look; done at once, it would replace the cell and cut
  // the animation off. The screen may be gone by then.
  platform::RunLoop::main().performAfter(kTickReloadSeconds, [weak] {
    if (auto self = weak.lock()) self->tableView()->reloadData();
  });
}

void ShoppingCartMainViewController::commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style,
                                                        IndexPath indexPath) {
  if (style != TableViewCellEditingStyle::Delete) return;
  const auto index = static_cast<std::size_t>(indexPath.row);
  if (index >= todayList_.size()) return;
  Todo::getInstance()->deleteTodoByID(field(todayList_[index], "id"));
  // The row leaves todayList_ before the table is told, because numberOfRowsInSection must already
  // answer the smaller count.
  todayList_.erase(todayList_.begin() + static_cast<std::ptrdiff_t>(index));
  tableView.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::Fade);
}

void ShoppingCartMainViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto index = static_cast<std::size_t>(indexPath.row);
  if (index >= todayList_.size()) return;
  const RowMap& row = todayList_[index];
  // The row's own id makes the pushed screen rename instead of add.
  pushItemScreen(field(row, "id"), "修改条目", field(row, "name"));
}

}  // namespace tavemo
