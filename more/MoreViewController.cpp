/*
 * Shows the More menu as a table and carries out the row that is tapped. A static table describes
 * the possible rows; buildMenu picks those that fit the sign-in state, and the table methods map a
 * shown position back to its description through shownRows_. A tap then opens a web page, an
 * account screen, the share composer or an alert, and the alerts report back through one delegate
 * method that tells them apart by tag. Page links and visible rows are refreshed on each
 * appearance, because both depend on the current account.
 */
#include "more/MoreViewController.h"

#include "account/AccountScreens.h"
#include "account/User.h"
#include "more/MoreWebViewController.h"
#include "more/PageLinks.h"
#include "net/Settings.h"
#include "platform/device/Pasteboard.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/TableView.h"

namespace tavemo {

using namespace platform::ui;
using namespace platform::device;
using platform::localizedString;
using platform::render::Font;
using platform::render::Image;

namespace {

// What each row does, by section and row.
enum class Row {
  // The order here has no effect on the screen; menu() sets that. A new value also needs a case in
  // didSelectRowAtIndexPath, whose switch has no default.
  Evaluate, Share, Feedback, About, Weibo, Links,
  ChangePassword, ChangeEmail, SignOutEverywhere, GoBack, DeleteAccount
};

// linkKey has to match a key of the map built by makePageLinks. A non-null screen has a second
// effect: it hides the row while nobody is signed in.
struct RowEntry {
  Row row;
  const char* titleKey;
  const char* linkKey = nullptr;  // the page it opens, if any
  const char* screen = nullptr;   // the account screen it opens (AccountScreens), if any
};

struct SectionEntry {
  const char* titleKey;  // nullptr: no header
  std::vector<RowEntry> rows;
};

// The position of a section matters as well as its content: section 0 is the one drawn with icons
// and without a header. Reordering its rows means reordering kFirstSectionIcons too.
const std::vector<SectionEntry>& menu() {
  static const std::vector<SectionEntry> table = {
      {nullptr,
       {{Row::Evaluate, "MoreViewController.cellTitle.evaluate", nullptr},
        {Row::Share, "MoreViewController.cellTitle.share", nullptr},
        {Row::Feedback, "MoreViewController.cellTitle.feedback", "feedback"}}},
      {"MoreViewController.sectionTitle.others",
       {{Row::About, "MoreViewController.cellTitle.about", "about"},
        {Row::Weibo, "MoreViewController.cellTitle.weibo", "weibo"},
        {Row::Links, "MoreViewController.cellTitle.apps", "links"}}},
      // Only the sign-out is there without a signed-in account.
      {"MoreViewController.sectionTitle.account",
       {{Row::ChangePassword, "MoreViewController.cellTitle.changePassword", nullptr, "changePassword"},
        {Row::ChangeEmail, "MoreViewController.cellTitle.changeEmail", nullptr, "changeEmail"},
        {Row::SignOutEverywhere, "MoreViewController.cellTitle.signOutEverywhere", nullptr, "signOutEverywhere"},
        {Row::GoBack, "MoreViewController.cellTitle.goBack"},
        {Row::DeleteAccount, "MoreViewController.cellTitle.deleteAccount", nullptr, "deleteAccount"}}},
  };
  return table;
}

bool needsAccount(const RowEntry& entry) { return entry.screen != nullptr; }

// The entry of a shown row; `shown` holds each section's shown rows as indexes into menu().
const RowEntry* entryAt(const std::vector<std::vector<std::size_t>>& shown, IndexPath indexPath) {
  // Signed out, the account section shows only its fourth row, so shown[2] is {3}, and position
  // (2, 0) leads to menu()[2].rows[3], the GoBack row. A position outside the shown rows gives
  // nullptr, which callers have to check.
  if (indexPath.section < 0 || indexPath.section >= static_cast<int>(shown.size())) return nullptr;
  const auto& rows = shown[static_cast<std::size_t>(indexPath.section)];
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return nullptr;
  return &menu()[static_cast<std::size_t>(indexPath.section)].rows[rows[static_cast<std::size_t>(indexPath.row)]];
}

// Matched to the rows of the first section by position.
constexpr const char* kFirstSectionIcons[] = {"reviewInAppStore.png", "shareToFriends.png", "feedback.png"};
constexpr const char* kFeedbackTitle = "建议反馈";
constexpr const char* kVersionFormat = "V %@";
const Color kBarTint = Color::rgb(138, 174, 47);
const Color kSectionGround = Color::rgb(236, 236, 236);
const Color kGrey = Color::rgb(128, 128, 128);
const Color kWarning = Color::rgb(196, 48, 43);

// The row grounds: their top and bottom rows are edges; only the middle one grows.
std::shared_ptr<View> stretchedGround(const char* picture) {
  // A picture that fails to load leaves an empty image view instead of a null dereference.
  auto image = Image::named(picture);
  auto view = std::make_shared<ImageView>(image ? image->stretchableImageWithLeftCapWidth(0, 1) : nullptr);
  view->setContentMode(ContentMode::ScaleToFill);
  return view;
}

}  // namespace

// Section titles are looked up once, since the sections stay the same; only the rows inside them
// vary, and buildMenu can run again for those.
MoreViewController::MoreViewController() {
  for (const auto& section : menu())
    sectionTitle_.push_back(section.titleKey ? localizedString(section.titleKey) : std::string());
  cellImages_.assign(std::begin(kFirstSectionIcons), std::end(kFirstSectionIcons));
  buildMenu();
}

// Works out the rows for the current sign-in state and returns whether they differ from those
// held, so the caller knows if the table needs a reload. Signed out, the result is {0,1,2},
// {0,1,2}, {3}; signed in, the last list becomes {0,1,2,3,4}.
bool MoreViewController::buildMenu() {
  const bool signedIn = User::isAlreadyLoggedIn();
  std::vector<std::vector<std::size_t>> shown;
  std::vector<std::vector<std::string>> titles;
  for (const auto& section : menu()) {
    // A section gets its entry before its rows are filtered, so section numbers always agree with
    // menu(), even if no row were left.
    shown.emplace_back();
    titles.emplace_back();
    for (std::size_t i = 0; i < section.rows.size(); ++i) {
      if (needsAccount(section.rows[i]) && !signedIn) continue;
      shown.back().push_back(i);
      titles.back().push_back(localizedString(section.rows[i].titleKey));
    }
  }
  if (shown == shownRows_) return false;
  // Replaced together, because the same section and row index both: shownRows_ finds the action
  // and cellTitle_ the text.
  shownRows_ = std::move(shown);
  cellTitle_ = std::move(titles);
  return true;
}

MoreViewController::~MoreViewController() = default;

void MoreViewController::viewDidLoad() {
  tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
  setTitle(localizedString("MoreViewController.title"));
  if (auto nav = navigationController()) {
    nav->navigationBar()->setTintColor(kBarTint);
    nav->navigationBar()->setBackgroundImage(Image::named("header.png"));
  }
  // The screen owns its navigation item, which holds the button and this closure; a strong pointer
  // here would form a cycle and keep the screen alive.
  std::weak_ptr<MoreViewController> weak = weakSelf<MoreViewController>();
  navigationItem()->setLeftBarButtonItem(BarButtonItem::withTitle(
      localizedString("MoreViewController.closeButton.title"), BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
        if (auto self = weak.lock()) self->closeMore();
      }));

  auto footer = std::make_shared<View>(Rect{0, 0, 320, kFooterHeight});
  auto poweredBy = std::make_shared<ImageView>(Image::named("poweredByTavemo.png"));
  // 160 is the middle of the 320-point footer.
  poweredBy->setCenter({160, kFooterHeight / 2});
  footer->addSubview(poweredBy);
  tableView()->setTableFooterView(footer);
}

void MoreViewController::viewWillAppear(bool animated) {
  TableScreen::viewWillAppear(animated);
  // The account may have changed while another screen was in front. A changed menu has to be
  // reloaded at once, because the row counts come from cellTitle_ and the table would otherwise
  // still show the old ones.
  if (buildMenu()) tableView()->reloadData();
  makeLinks();
}

// Builds the whole link map anew, so no link made for an earlier account survives. openPage reads
// the map later, when a row is tapped.
void MoreViewController::makeLinks() {
  PageLinkUser user;
  user.email = User::getCurrentEmailAccount();
  // Without a stored login there is no account to reload, and no secret to sign with.
  if (User::isAlreadyLoggedIn()) {
    auto shared = User::getInstance();
    // Reloaded before password() is read, so that the links are made from the refreshed account
    // data.
    shared->reloadBasicUserData();
    user.uid = User::currentLogInID();
    user.usecret = shared->password();
  }
  urls_ = makePageLinks(user, Settings::current());
}

void MoreViewController::closeMore() { dismissModalViewControllerAnimated(true); }

int MoreViewController::numberOfSectionsInTableView(TableView&) { return static_cast<int>(cellTitle_.size()); }

int MoreViewController::numberOfRowsInSection(TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(cellTitle_.size())) return 0;
  return static_cast<int>(cellTitle_[static_cast<std::size_t>(section)].size());
}

std::optional<double> MoreViewController::heightForHeaderInSection(TableView&, int section) {
  // The first section has no title, so its header takes no height; viewForHeaderInSection returns
  // no view for it either.
  return section == 0 ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<View> MoreViewController::viewForHeaderInSection(TableView&, int section) {
  if (section <= 0 || section >= static_cast<int>(sectionTitle_.size())) return nullptr;
  auto header = std::make_shared<View>(Rect{0, 0, 320, kSectionHeaderHeight});
  header->setBackgroundColor(kSectionGround);
  auto ground = stretchedGround("320_3_light_section.png");
  ground->setFrame(header->bounds());
  header->addSubview(ground);
  auto label = Label::withText({12, 0, 100, kSectionHeaderHeight}, sectionTitle_[static_cast<std::size_t>(section)],
                               Font::boldSystemFontOfSize(15), kGrey);
  label->setBackgroundColor(Color::clear());
  label->setShadowColor(Color::white());
  label->setShadowOffset({1, 1});
  header->addSubview(label);
  return header;
}

// Makes a new cell on each call, so no icon, colour or version label can carry over from another
// row. A position without an entry gets a blank cell.
std::shared_ptr<TableViewCell> MoreViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "MoreCell");
  const RowEntry* entry = entryAt(shownRows_, indexPath);
  if (!entry) return cell;
  cell->setBackgroundView(stretchedGround("320_3_light_border.png"));
  cell->setSelectedBackgroundView(stretchedGround("320_3_light_border_active.png"));
  cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);

  // Rows without an icon start their title at 12. The icon covers 10 to 35, so titles beside one
  // start at 46, which leaves a gap of 11.
  double labelX = 12;
  if (indexPath.section == 0 && indexPath.row < static_cast<int>(cellImages_.size())) {
    auto icon = std::make_shared<ImageView>(Rect{10, 10, 25, 25});
    icon->setImage(Image::named(cellImages_[static_cast<std::size_t>(indexPath.row)]));
    cell->contentView()->addSubview(icon);
    labelX = 46;
  }
  // The one row that cannot be undone stands out.
  const Color titleColor = entry->row == Row::DeleteAccount ? kWarning : Color::black();
  auto title = Label::withText({labelX, 0, 260, 43},
                               cellTitle_[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)],
                               Font::boldSystemFontOfSize(18), titleColor);
  // The same colour in both states, so the title, including the warning one, does not change while
  // the row is pressed.
  title->setHighlightedTextColor(titleColor);
  title->setBackgroundColor(Color::clear());
  cell->contentView()->addSubview(title);

  if (entry->row == Row::About) {
    // A bundle version of 2.1 would read "V 2.1". The tag lets the label be found again inside the
    // cell.
    auto version = Label::withText({250, 0, 60, 42},
                                   platform::formatText(kVersionFormat, {platform::DeviceInfo::current().bundleVersion}),
                                   Font::systemFontOfSize(15), kGrey);
    version->setTag(kVersionLabelTag);
    version->setBackgroundColor(Color::clear());
    cell->contentView()->addSubview(version);
  }
  return cell;
}

void MoreViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  // Done before the action, so the row is not left highlighted under the page, screen or alert
  // that opens.
  tableView.deselectRowAtIndexPath(indexPath, true);
  const RowEntry* entry = entryAt(shownRows_, indexPath);
  if (!entry) return;
  // Rows that open a page need a linkKey in menu(), and those that open an account screen need a
  // screen: both are turned into std::string, which must not be built from a null pointer.
  switch (entry->row) {
    case Row::Evaluate: return openReviewPage();
    case Row::Share: return share();
    case Row::Feedback: return openPage(entry->linkKey, kFeedbackTitle);
    case Row::About:
    case Row::Weibo:
    case Row::Links:
      return openPage(entry->linkKey,
                      cellTitle_[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)]);
    case Row::GoBack: return askToLogOut();
    case Row::ChangePassword:
    case Row::ChangeEmail:
    case Row::SignOutEverywhere:
    case Row::DeleteAccount: return openAccountScreen(entry->screen);
  }
}

void MoreViewController::openAccountScreen(const std::string& name) {
  // Each screen is modal in its own navigation controller, over the menu (AccountScreens).
  ScreenRegistry screens;
  // The registry is filled for this one call and then dropped; only the screen it makes lives on.
  // A name that yields no screen presents nothing.
  registerAccountScreens(screens);
  if (auto screen = screens.make(name, {})) presentModalViewController(screen, true);
}

void MoreViewController::openReviewPage() { Application::shared().openURL(Settings::current().reviewPageURL()); }

// Prefers the text composer. On a device that cannot send texts, an alert shows the same message
// and offers a copy button, which puts the share link, not the message, on the pasteboard.
void MoreViewController::share() {
  if (MessageComposeViewController::canSendText()) return displayShareAppSMSComposerSheet();
  auto alert = std::make_shared<AlertView>(
      localizedString("MoreViewController.share.title"), localizedString("MoreViewController.share.msg"),
      weakSelf<MoreViewController>(), localizedString("cancelButtonTitle.cancel"),
      std::vector<std::string>{localizedString("MoreViewController.share.copy")});
  // This screen is the delegate of two alerts, and the tag is how the click handler knows which
  // one was answered.
  alert->setTag(kShareAlertTag);
  alert->show();
}

void MoreViewController::displayShareAppSMSComposerSheet() {
  // The composer is shown under the default status bar; messageComposeViewControllerDidFinish sets
  // the opaque one again.
  Application::shared().setStatusBarStyle(StatusBarStyle::Default, true);
  auto composer = std::make_shared<MessageComposeViewController>();
  composer->setBody(localizedString("MoreViewController.share.msg"));
  composer->setMessageComposeDelegate(weakSelf<MoreViewController>());
  presentModalViewController(composer, true);
}

// Only a sent message is confirmed with an alert, but each result restores the status bar and
// dismisses the composer. The confirmation has no delegate, so its button never reaches
// alertViewClickedButtonAtIndex.
void MoreViewController::messageComposeViewControllerDidFinish(MessageComposeViewController&,
                                                               MessageComposeResult result) {
  if (result == MessageComposeResult::Sent) {
    auto alert = std::make_shared<AlertView>(localizedString("MoreViewController.sms.msgOK"), "",
                                             std::weak_ptr<AlertViewDelegate>(),
                                             localizedString("cancelButtonTitle.iSee"), std::vector<std::string>{});
    alert->show();
  }
  Application::shared().setStatusBarStyle(StatusBarStyle::BlackOpaque, true);
  dismissModalViewControllerAnimated(true);
}

void MoreViewController::openPage(const std::string& key, const std::string& title) {
  auto nav = navigationController();
  if (!nav) return;
  auto page = std::make_shared<MoreWebViewController>("withNavBar");
  // The map is searched with find, so an unknown key adds no entry; the page is still pushed, only
  // without a URL.
  auto link = urls_.find(key);
  if (link != urls_.end()) page->setUrl(link->second);
  nav->pushViewController(page, true);
  page->setTitle(title);
}

// Shows the account's email as the alert title, so the user sees which account is meant. The
// log-out text goes in the cancel-button place and the cancel text among the other buttons;
// kLogoutButtonIndex has to agree with that order.
void MoreViewController::askToLogOut() {
  auto alert = std::make_shared<AlertView>(User::getCurrentEmailAccount(), "", weakSelf<MoreViewController>(),
                                           localizedString("MoreViewController.account.logout"),
                                           std::vector<std::string>{localizedString("cancelButtonTitle.cancel")});
  alert->setTag(kLogoutAlertTag);
  alert->show();
}

// Tag and index are tested together because the two alerts number their buttons independently. A
// button that matches neither pair, such as a plain cancel, does nothing.
void MoreViewController::alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
  if (alertView.tag() == kShareAlertTag && buttonIndex == kCopyButtonIndex)
    Pasteboard::general().setString(Settings::current().shareLinkURL());
  else if (alertView.tag() == kLogoutAlertTag && buttonIndex == kLogoutButtonIndex)
    logOut();
}

void MoreViewController::logOut() {
  // Created on the first log-out and reused after that. The member keeps the processor alive once
  // this method has returned.
  if (!uploadProcessor_) uploadProcessor_ = std::make_shared<DataUploadProcessor>();
  uploadProcessor_->start();
}

}  // namespace tavemo
