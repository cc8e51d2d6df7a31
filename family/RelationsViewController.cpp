/*
 * Shows the user and the family members as rows and decides what a tap may do from how far the
 * user has got. reload() runs on each appearance, copies the members out of the user object and
 * sets three flags from two facts: whether a constitution type exists and whether a birthday has
 * been entered. Taps read those flags and lead to an alert, a form or a detail page. The form
 * reports back through ARAddRelationSuccess or ARQuit, and the success path closes it and opens
 * the person's page.
 */
#include "family/RelationsViewController.h"

#include "account/SyncRefusals.h"
#include "account/UnsyncedMark.h"
#include "constitution/Tizhi.h"
#include "family/AddRelationViewController.h"
#include "family/FamilyAlert.h"
#include "family/RelationsDetailViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

namespace {

constexpr int kAddSection = 0;
constexpr int kPeopleSection = 1;

// A profile counts as not completed while no birthday has been entered.
bool noBirthday(const std::string& birthday) { return birthday.empty() || birthday == "0"; }

// The frame gets the picture's own size before the centre is set, because setting the frame
// afterwards would put its origin back at 0, 0.
std::shared_ptr<ImageView> centredPicture(const std::string& name, const std::string& highlighted, Point centre) {
  auto picture = std::make_shared<ImageView>(Image::named(name));
  picture->setHighlightedImage(Image::named(highlighted));
  if (auto image = picture->image()) picture->setFrame({0, 0, image->size().width, image->size().height});
  picture->setCenter(centre);
  return picture;
}

std::shared_ptr<Label> rowTitle(Point origin, const std::string& text, const Color& color) {
  auto label = Label::withText({origin.x, origin.y, 290, 24}, text, Font::boldSystemFontOfSize(18), color);
  label->setHighlightedTextColor(Color::white());
  return label;
}

}  // namespace

RelationsViewController::RelationsViewController() : user_(User::getInstance()) {}

RelationsViewController::~RelationsViewController() = default;

void RelationsViewController::viewDidLoad() {
  setTitle("家人朋友管理");
  tableView()->setContentInset({0, 0, 50, 0});
  // Taken here, before the first reload() can turn the table gray, so that the usual colour can be
  // put back later.
  normalBackground_ = tableView()->backgroundColor();
  // The button lives in this screen's navigation item, so its handler holds the screen weakly; a
  // strong reference would let the two keep each other alive.
  navigationItem()->setLeftBarButtonItem(BarButtonItem::withTitle("返回", BarButtonItemStyle::Bordered,
                                                                   [weak = weakSelf<RelationsViewController>()](BarButtonItem&) {
                                                                     if (auto self = weak.lock()) self->goBack();
                                                                   }));
}

void RelationsViewController::viewWillAppear(bool animated) {
  reload();
  TableScreen::viewWillAppear(animated);
}

// Rebuilds the rows and flags from the user's data; the other methods rely on members_ and the
// flags as they stood at the last call.
void RelationsViewController::reload() {
  setTitle("家人朋友管理");
  user_->reloadAllUserData();
  members_.clear();
  for (const auto& [rid, member] : user_->relationDictionary()) members_.push_back(member);
  unsynced_ = SyncRefusals::reasonsByPerson(*dao::getInstance(), user_->uid());
  // The edit button comes with the first member and is set once; later reloads leave the present
  // one in place.
  if (!members_.empty() && !navigationItem()->rightBarButtonItem())
    navigationItem()->setRightBarButtonItem(editButtonItem());
  const bool untested = user_->tizhi() == "N";
  const bool noProfile = noBirthday(user_->birthday());
  // At most one flag is true, and none once type and birthday both exist. Type "N" with birthday
  // "0" gives isNew_, "N" with a real birthday gives isNewButNotTested_, and another type with an
  // empty birthday gives isNewButTested_.
  isNew_ = untested && noProfile;
  isNewButNotTested_ = untested && !noProfile;
  isNewButTested_ = !untested && noProfile;
  // Gray while the own profile is unfinished; back to the usual look once it is done.
  tableView()->setBackgroundColor(isNew_ || isNewButNotTested_ || isNewButTested_ ? Color::rgb(240, 240, 240)
                                                                                 : normalBackground_);
  tableView()->reloadData();
}

void RelationsViewController::push(const std::shared_ptr<ViewController>& screen, bool animated) {
  if (auto nav = navigationController()) nav->pushViewController(screen, animated);
}

void RelationsViewController::goBack() {
  auto nav = navigationController();
  if (!nav) return;
  platform::NotificationCenter::defaultCenter().post(Relations::kPeopleChangedNotification);
  nav->popViewControllerAnimated(true);
}

// Row 0 of the people section is the user, so row n shows members_[n - 1]; three members make four
// rows.
int RelationsViewController::numberOfRowsInSection(TableView&, int section) {
  return section == kAddSection ? 1 : 1 + static_cast<int>(members_.size());
}

std::shared_ptr<TableViewCell> RelationsViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == kAddSection) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "AddCell");
    cell->contentView()->addSubview(rowTitle({15, 13}, "添加家人朋友", Color::black()));
    cell->contentView()->addSubview(centredPicture("addNormal.png", "addActive.png", {300, 25}));
    return cell;
  }
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "PersonCell");
  std::shared_ptr<Person> person = indexPath.row == 0 ? std::static_pointer_cast<Person>(user_)
                                                      : members_[static_cast<std::size_t>(indexPath.row - 1)];
  // While the user's own setup is unfinished, members are drawn in gray to match the taps that
  // selectMember refuses; the user's row stays black.
  const bool flagged = isNew_ || isNewButNotTested_ || isNewButTested_;
  const Color nameColor = flagged && indexPath.row > 0 ? Color::rgb(170, 170, 170) : Color::black();
  cell->contentView()->addSubview(rowTitle({38, 13}, person->name(), nameColor));
  cell->contentView()->addSubview(
      centredPicture(person->tizhi() + "SPoint.png", "point_highlighted.png", {20, 25}));
  cell->detailTextLabel()->setText(Tizhi::tizhiNameByTizhi(person->tizhi()).value_or(""));
  cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
  auto unsynced = unsynced_.find(indexPath.row == 0 ? std::string("-1") : person->rid());
  if (unsynced != unsynced_.end()) cell->contentView()->addSubview(unsyncedMark({176, 12}, unsynced->second));
  // The cell's own colour, under its disclosure indicator.
  if (isNew_ && indexPath.row == 0) cell->setBackgroundColor(Color::white());
  return cell;
}

void RelationsViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.section == kAddSection) return addRelation();
  // The member is held by a shared pointer of its own before the user data is reloaded, so it
  // stays alive whatever the reload replaces. The flags are not recomputed here and still date
  // from the last appearance.
  std::shared_ptr<Relations> member =
      indexPath.row == 0 ? nullptr : members_[static_cast<std::size_t>(indexPath.row - 1)];
  user_->reloadAllUserData();
  if (member) return selectMember(member);
  selectUser();
}

// Adding needs both the test and the birthday. A missing test is reported first, so a user lacking
// both sees the test alert.
void RelationsViewController::addRelation() {
  if (isNew_ || isNewButNotTested_) {
    showFamilyAlert(kTestFirstTitle, kTestFirstMessage, "知道了");
    return;
  }
  if (isNewButTested_) {
    showFamilyAlert(kProfileFirstTitle, "", "好");
    return;
  }
  auto form = std::make_shared<AddRelationViewController>(std::nullopt);
  form->setDelegate(weakSelf<RelationsViewController>());
  presentModalViewController(std::make_shared<NavigationController>(form), true);
}

// Stands behind the same gate as addRelation. A member with neither type nor birthday gets the
// form, with the present name as placeholder; having either one is enough for the detail page.
void RelationsViewController::selectMember(const std::shared_ptr<Relations>& member) {
  if (isNew_ || isNewButNotTested_) {
    showFamilyAlert(kTestFirstTitle, kTestFirstMessage, "知道了");
    return;
  }
  if (isNewButTested_) {
    showFamilyAlert(kProfileFirstTitle, "", "知道了");
    return;
  }
  if (member->tizhi() == "N" && noBirthday(member->birthday())) {
    presentForm({{"relation", member}}, true, "称呼：", member->name());
    return;
  }
  auto detail = std::make_shared<RelationsDetailViewController>();
  detail->setIsRelation(true);
  detail->setUid(user_->uid_int());
  detail->setRid(static_cast<int>(intValue(member->rid())));
  push(detail, true);
}

// A missing birthday leads to the form, tested or not. With the birthday there, the detail page
// opens, and an untested user also gets an alert.
void RelationsViewController::selectUser() {
  if (isNew_ || isNewButTested_) {
    presentForm({{"user", user_}}, false, "姓名：", "");
    return;
  }
  auto detail = std::make_shared<RelationsDetailViewController>();
  detail->setIsRelation(false);
  detail->setUid(user_->uid_int());
  detail->setRid(-1);
  push(detail, true);
  // The alert answers to the detail page, not to this list, so the page is pushed first, and the
  // tag picks what the buttons mean.
  if (isNewButNotTested_) {
    detail->setQuitTestAlertMessage("需要完成自己的体质测试，才能正常使用。");
    showFamilyAlert(kTestFirstTitle, kTestFirstMessage, "返回", {"开始测试"},
                    std::static_pointer_cast<AlertViewDelegate>(detail), RelationsDetailViewController::kStartTestTag);
  }
}

// The key in personData, "user" or "relation", says whose data is edited, and isRelation has to
// match it.
void RelationsViewController::presentForm(PersonData personData, bool isRelation, const std::string& nameTitle,
                                          const std::string& namePlaceHolder) {
  platform::NotificationCenter::defaultCenter().post("hideBlackTabBar");
  auto form = std::make_shared<AddRelationViewController>(std::move(personData));
  form->setDelegate(weakSelf<RelationsViewController>());
  form->setIsRelation(isRelation);
  form->setIsNew(false);
  form->setTitle("完善信息");
  form->setNameTitle(nameTitle);
  if (!namePlaceHolder.empty()) form->setNamePlaceHolder(namePlaceHolder);
  form->setSubmitTitle("完成");
  presentModalViewController(std::make_shared<NavigationController>(form), true);
}

// The user's row cannot be removed: with two members, rows 1 and 2 pass. commitEditingStyle
// repeats this check, which keeps its index into members_ in range.
bool RelationsViewController::canEditRowAtIndexPath(TableView&, IndexPath indexPath) {
  return indexPath.section == kPeopleSection && indexPath.row > 0 &&
         indexPath.row <= static_cast<int>(members_.size());
}

void RelationsViewController::commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style,
                                                 IndexPath indexPath) {
  if (style != TableViewCellEditingStyle::Delete || !canEditRowAtIndexPath(tableView, indexPath)) return;
  auto at = members_.begin() + (indexPath.row - 1);
  // A removal is a mark the upload carries to the server; the row stays.
  (*at)->setStatus("0");
  (*at)->removeCurrentRelation();
  // Erased before the table drops the row, so that the row count the table can ask for already
  // fits. Removing row 2 erases members_[1].
  members_.erase(at);
  tableView.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::Fade);
}

void RelationsViewController::ARAddRelationSuccess(const PersonData& personData, AddRelationViewController& view) {
  const bool isRelation = personData.count("user") == 0;
  auto detail = std::make_shared<RelationsDetailViewController>();
  detail->setIsRelation(isRelation);
  detail->setUid(user_->uid_int());
  auto member = personData.find("relation");
  detail->setRid(isRelation && member != personData.end() && member->second
                     ? static_cast<int>(intValue(member->second->rid()))
                     : -1);
  // Read before ARQuit, because the list's next appearance recomputes the flags. A user with
  // isNewButTested_ set already has a type and needed just the birthday, so no test is asked for.
  const bool needsTest = !isRelation && !isNewButTested_;
  if (needsTest) detail->setQuitTestAlertMessage("需要完成自己的体质测试，才能继续使用。");
  ARQuit(view);
  push(detail, false);
  if (needsTest)
    showFamilyAlert("提示", kTestFirstMessage, "返回", {"开始测试"}, std::static_pointer_cast<AlertViewDelegate>(detail),
                    RelationsDetailViewController::kStartTestTag);
}

void RelationsViewController::ARQuit(AddRelationViewController&) {
  dismissModalViewControllerAnimated(true);
}

}  // namespace tavemo
