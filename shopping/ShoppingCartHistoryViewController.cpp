#include "shopping/ShoppingCartHistoryViewController.h"

#include "common/TextConventions.h"
#include "kit/NavigationButtons.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "shopping/ShoppingItemLabel.h"
#include "shopping/Todo.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Image;

namespace {
// A missing column reads as empty text.
std::string field(const RowMap& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}
}  // namespace

ShoppingCartHistoryViewController::ShoppingCartHistoryViewController() { setTitle("历史记录"); }
ShoppingCartHistoryViewController::~ShoppingCartHistoryViewController() = default;

void ShoppingCartHistoryViewController::viewDidLoad() {
  auto table = tableView();
  table->setBackgroundColor(Color::rgb(240, 240, 240));
  view()->setBackgroundColor(Color::rgb(240, 240, 240));
  table->setAllowsSelection(false);
  auto backButton = makeBarPictureButton({0, 0, 55, 44}, "back", kBackButtonTag);
  backButton->addTarget(ControlEventTouchUpInside, action(&ShoppingCartHistoryViewController::back));
  setLeftNavigationButton(*this, backButton);
  loadHistoryList();
}

void ShoppingCartHistoryViewController::loadHistoryList() {
  historyList_ = Todo::getInstance()->getHistoryTodoList();
  historyListInfo_.clear();
  // Newest day first: "yyyyMMdd" sorts as the days do.
  for (auto day = historyList_.rbegin(); day != historyList_.rend(); ++day) {
    // Days with 2, 0 and 3 rows, oldest first, become two sections with the counts "3" and "2".
    // Skipping the empty day also keeps front() below valid.
    if (day->second.empty()) continue;
    historyListInfo_.push_back({{"date", day->first},
                                {"count", std::to_string(day->second.size())},
                                {"addtime", field(day->second.front(), "addtime")}});
  }
  tableView()->reloadData();
}

void ShoppingCartHistoryViewController::back() {
  isShowNavigationButtons(*this, false, {kBackButtonTag});
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::string ShoppingCartHistoryViewController::dayTitle(const std::string& day) {
  // parseDay comes first because substr throws on a text shorter than six characters; "20240305"
  // becomes "2024年03月05日".
  if (!parseDay(day)) return day;
  return day.substr(0, 4) + "年" + day.substr(4, 2) + "月" + day.substr(6, 2) + "日";
}

// The pointer leads into historyList_ and holds until the next loadHistoryList. Null stands for a
// section outside the list.
const Rows* ShoppingCartHistoryViewController::rowsOfSection(int section) const {
  if (section < 0 || static_cast<std::size_t>(section) >= historyListInfo_.size()) return nullptr;
  auto day = historyList_.find(historyListInfo_[static_cast<std::size_t>(section)].at("date"));
  return day == historyList_.end() ? nullptr : &day->second;
}

int ShoppingCartHistoryViewController::numberOfSectionsInTableView(TableView&) {
  return static_cast<int>(historyListInfo_.size());
}

int ShoppingCartHistoryViewController::numberOfRowsInSection(TableView&, int section) {
  const Rows* rows = rowsOfSection(section);
  return rows ? static_cast<int>(rows->size()) : 0;
}

std::optional<std::string> ShoppingCartHistoryViewController::titleForHeaderInSection(TableView&, int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= historyListInfo_.size()) return std::nullopt;
  return dayTitle(historyListInfo_[static_cast<std::size_t>(section)].at("date"));
}

std::shared_ptr<TableViewCell> ShoppingCartHistoryViewController::cellForRowAtIndexPath(TableView&,
                                                                                       IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default);
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  const Rows* rows = rowsOfSection(indexPath.section);
  // A negative row turns into a huge number in the cast, so this one comparison catches it too;
  // the cell then stays blank.
  if (!rows || static_cast<std::size_t>(indexPath.row) >= rows->size()) return cell;
  const RowMap& row = (*rows)[static_cast<std::size_t>(indexPath.row)];
  const bool done = field(row, "status") == "1";
  if (done) {
    auto tick = std::make_shared<ImageView>(Rect{6, 6, 33, 33});
    tick->setImage(Image::named("todo_history_checked.png"));
    cell->contentView()->addSubview(tick);
  }
  // The label gets false for finished rows too, unlike on the main list; here the tick alone marks
  // them.
  cell->contentView()->addSubview(shoppingItemLabel(field(row, "name"), false));
  return cell;
}

}  // namespace tavemo
