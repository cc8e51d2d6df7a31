/*
 * Shows two sections of board items in a table and lets a tapped one be copied or texted. Rows,
 * heights and cells are read from contents through the same bounds, so malformed or short data
 * gives empty sections. A tap formats the item into message and opens the shared menu over the
 * cell; the chosen action travels up from the cell to performAction here, and copy or sendSms uses
 * the stored message. Sending swaps the status bar style and hides the tab bar until the composer
 * finishes.
 */
#include "board/YijiDetailViewController.h"

#include "board/YijiDetailCell.h"
#include "platform/device/Pasteboard.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/TableView.h"

namespace tavemo {

using namespace platform::ui;
using namespace platform::device;

namespace {
constexpr int kBackButtonTag = 1010;
constexpr const char* kSectionTitles[] = {"YijiDetailViewController.sectionTitleLabel.suitable",
                                          "YijiDetailViewController.sectionTitleLabel.notSuitable"};
constexpr const char* kTemplates[] = {"YijiDetailViewController.template.suitable",
                                      "YijiDetailViewController.template.notSuitable"};
// Lives as long as the program because item() returns it by reference.
const Json kNoItems = Json::array();
}  // namespace

YijiDetailViewController::YijiDetailViewController() = default;

// Section 0 is the suitable list, in green; any other value gets the red of the unsuitable one.
Color YijiDetailViewController::sectionColor(int section) {
  return section == 0 ? Color::rgb(132, 170, 29) : Color::rgb(249, 88, 96);
}

// With 3 items in the first list and 2 in the second, section 1 row 1 gives the last item, and
// section 1 row 2 gives the empty array. Negative indexes are refused before the cast to an
// unsigned size, which would turn them into huge ones.
const Json& YijiDetailViewController::item(IndexPath indexPath) const {
  if (!contents.is_array() || indexPath.section < 0 || indexPath.section >= static_cast<int>(contents.size()))
    return kNoItems;
  const Json& list = contents[static_cast<std::size_t>(indexPath.section)];
  if (!list.is_array() || indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size())) return kNoItems;
  return list[static_cast<std::size_t>(indexPath.row)];
}

// The table is reloaded on each appearance, so contents assigned while the screen was hidden shows
// up. The back button is made anew here because back() removes it.
void YijiDetailViewController::viewWillAppear(bool animated) {
  TableScreen::viewWillAppear(animated);
  tableView()->reloadData();
  // The button belongs to this controller's navigation item, so a strong capture would form a
  // cycle that keeps the screen alive.
  auto backItem = BarButtonItem::withTitle("返回", BarButtonItemStyle::Bordered, [weak = weakSelf<YijiDetailViewController>()](BarButtonItem&) {
    if (auto self = weak.lock()) self->back();
  });
  backItem->setTag(kBackButtonTag);
  navigationItem()->setLeftBarButtonItems({backItem});
}

// Uses the same limits as item(), so the table is not told of rows that item() would refuse.
int YijiDetailViewController::numberOfRowsInSection(TableView&, int section) {
  if (!contents.is_array() || section < 0 || section >= static_cast<int>(contents.size())) return 0;
  const Json& list = contents[static_cast<std::size_t>(section)];
  return list.is_array() ? static_cast<int>(list.size()) : 0;
}

std::shared_ptr<TableViewCell> YijiDetailViewController::cellForRowAtIndexPath(TableView& table, IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<YijiDetailCell>(table.dequeueReusableCellWithIdentifier("YijiDetailCell"));
  if (!cell) cell = std::make_shared<YijiDetailCell>();
  const Json& entry = item(indexPath);
  // Both texts and the colour are set each time, since a reused cell still carries those of
  // another row, perhaps from the other section.
  cell->setItem(stringForKey(entry, "title"), stringForKey(entry, "desc"), sectionColor(indexPath.section));
  return cell;
}

std::optional<double> YijiDetailViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  return YijiDetailCell::rowHeight(stringForKey(item(indexPath), "desc"));
}

std::shared_ptr<View> YijiDetailViewController::viewForHeaderInSection(TableView&, int section) {
  auto header = std::make_shared<View>(Rect{0, 0, 320, 25});
  header->setBackgroundColor(Color::rgb(236, 236, 236));
  auto ground = std::make_shared<ImageView>(YijiDetailCell::stretchedVertically("320_3_light_section.png"));
  ground->setFrame({0, 0, 320, 25});
  ground->setContentMode(ContentMode::ScaleToFill);
  header->addSubview(ground);
  auto label = Label::withText({12, 0, 100, 25}, platform::localizedString(kSectionTitles[section == 0 ? 0 : 1]),
                               Font::boldSystemFontOfSize(15), sectionColor(section));
  label->setShadowColor(Color::white());
  label->setShadowOffset({1, 1});
  header->addSubview(label);
  return header;
}

// The message is fixed at the tap, as copy() and sendSms() run later and are not told which row
// was chosen.
void YijiDetailViewController::didSelectRowAtIndexPath(TableView& table, IndexPath indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  const Json& entry = item(indexPath);
  message = platform::formatText(platform::localizedString(kTemplates[indexPath.section == 0 ? 0 : 1]),
                                 {stringForKey(entry, "title"), stringForKey(entry, "desc")});
  auto& menu = MenuController::shared();
  // The menu is shared, so the list is set on both paths: an empty one clears a texting entry left
  // from before. Copying is not listed here but is admitted by canPerformAction.
  menu.setMenuItems(MessageComposeViewController::canSendText() ? std::vector<MenuItem>{{"发短信", kSendSmsAction}}
                                                                : std::vector<MenuItem>{});
  // A row without a cell at the moment has nothing to point at, so no menu opens.
  if (auto cell = table.cellForRowAtIndexPath(indexPath)) {
    menu.setTargetRect(cell->bounds(), cell);
    menu.setMenuVisible(true, true);
  }
}

bool YijiDetailViewController::canPerformAction(std::string_view action) const {
  return action == MenuController::kCopyAction ||
         (action == kSendSmsAction && MessageComposeViewController::canSendText());
}

void YijiDetailViewController::performAction(std::string_view action) {
  if (action == MenuController::kCopyAction) copy();
  else if (action == kSendSmsAction) sendSms();
}

void YijiDetailViewController::copy() { Pasteboard::general().setString(message); }

void YijiDetailViewController::sendSms() {
  // Checked again because this method is public and can be reached without the menu.
  if (!MessageComposeViewController::canSendText()) return;
  Application::shared().setStatusBarStyle(StatusBarStyle::Default);
  platform::NotificationCenter::defaultCenter().post("hideBlackTabBar");
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setBody(message);
  composer->setMessageComposeDelegate(weakSelf<YijiDetailViewController>());
  presentModalViewController(composer, true);
}

// Undoes what sendSms() changed, for whatever result the composer reports: the status bar goes
// dark again, the composer closes and the tab bar is told to return.
void YijiDetailViewController::messageComposeViewControllerDidFinish(MessageComposeViewController&,
                                                                     MessageComposeResult) {
  platform::Analytics::shared().logEvent("SMS_YIJI");
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackOpaque);
  dismissModalViewControllerAnimated(true);
  platform::NotificationCenter::defaultCenter().post("showBlackTabBar");
}

// The button is taken off before the pop, so it cannot be tapped again while the screen slides
// away.
void YijiDetailViewController::back() {
  navigationItem()->setLeftBarButtonItems({});
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tavemo
