/*
 * Shows one person, the user or a member, as a table with the constitution type, diseases, profile
 * and retest, and runs the test and its result from there. reload looks the person up again at
 * each appearance and fills personData_, savedTizhi_ and the option lists, from which the cells
 * are built. Taps push another screen or present the test, which reports back through TTFinishTest
 * or TTDidQuitTest. isRelation_, uid_ and rid_ select the person, so they have to be set before
 * the screen appears.
 */
#include "family/RelationsDetailViewController.h"

#include "constitution/DiseaseSelectorViewController.h"
#include "constitution/TizhiAnalyze.h"
#include "constitution/TizhiResult.h"
#include "family/EditRelationViewController.h"
#include "family/FamilyAlert.h"
#include "platform/foundation/Analytics.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace tavemo {

using namespace platform::ui;
using platform::render::Font;
using platform::render::Image;

namespace {

// The values index optionsTitle_, optionsIcons_ and optionsDetail_, so reload has to fill all
// three lists in this order.
enum Option { kDiseases = 0, kProfile = 1, kRetest = 2 };

const Color kDarkGray = Color::rgb(85, 85, 85);

// Anything other than "2", including an empty or unchosen gender, counts as 1, so a test or result
// can always be given a number.
int genderNumber(const std::string& gender) { return gender == "2" ? 2 : 1; }

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

std::shared_ptr<ImageView> centredPicture(const std::string& name, const std::string& highlighted, Point centre) {
  auto picture = std::make_shared<ImageView>(Image::named(name));
  picture->setHighlightedImage(Image::named(highlighted));
  picture->setCenter(centre);
  return picture;
}

std::shared_ptr<Label> shadowedLabel(const Rect& frame, const std::string& text, Font font, const Color& color) {
  auto label = Label::withText(frame, text, std::move(font), color);
  label->setShadowColor(Color::white());
  label->setShadowOffset({1, 1});
  return label;
}

}  // namespace

RelationsDetailViewController::RelationsDetailViewController()
    : TableScreen(TableViewStyle::Grouped), user_(User::getInstance()) {}

RelationsDetailViewController::~RelationsDetailViewController() = default;

// Builds a score text in which the given type has 100 and the others 0: "A" gives
// "D:0,I:0,E:0,A:100,F:0,B:0,G:0,C:0,H:0". An empty text, one longer than a single letter or an
// unlisted letter gives 0 for all nine.
std::string RelationsDetailViewController::syntheticScoreString(const std::string& tizhi) {
  // The order the stored strings have always had.
  static const char kOrder[] = {'D', 'I', 'E', 'A', 'F', 'B', 'G', 'C', 'H'};
  std::string text;
  for (char code : kOrder) {
    if (!text.empty()) text += ",";
    text += std::string(1, code) + ":" + (tizhi.size() == 1 && tizhi[0] == code ? "100" : "0");
  }
  return text;
}

// reload fills only the key that matches isRelation_; null means that nothing was found for it.
std::shared_ptr<Person> RelationsDetailViewController::person() const {
  auto entry = personData_.find(isRelation_ ? "relation" : "user");
  return entry == personData_.end() ? nullptr : entry->second;
}

void RelationsDetailViewController::viewDidLoad() { tableView()->setBackgroundColor(Color::rgb(234, 234, 234)); }

// Reloading before each appearance picks up what a pushed screen, such as the profile editor, has
// changed in the meantime.
void RelationsDetailViewController::viewWillAppear(bool animated) {
  reload();
  TableScreen::viewWillAppear(animated);
}

void RelationsDetailViewController::reload() {
  user_->reloadAllUserData();
  // Clearing first matters for a member who is no longer in the dictionary: person() then gives
  // null, the title is empty and the table has no rows, instead of the old member staying on
  // display.
  personData_.clear();
  const std::string uid = std::to_string(uid_);
  if (isRelation_) {
    const std::string rid = std::to_string(rid_);
    for (const auto& [key, member] : user_->relationDictionary())
      if (member->rid() == rid) {
        personData_["relation"] = member;
        break;
      }
    savedTizhi_ = Tizhi::getRepresentTizhiByUID(uid, rid);
  } else {
    personData_["user"] = user_;
    // The user's own exams are kept under "-1"; this finds only those under "0", and the
    // type cell falls back to the user's own type otherwise.
    savedTizhi_ = Tizhi::getRepresentTizhiByUID(uid, "0");
  }
  auto who = person();
  setTitle(who ? who->name() : "");
  optionsTitle_ = {"慢性病选择", "修改个人信息", "重测体质"};
  optionsIcons_ = {"disease_icon", "profile_icon", "retest_icon"};
  const std::string diseases = who ? who->diseases() : "";
  // Both an empty text and "0" count as no disease chosen.
  optionsDetail_ = {!diseases.empty() && diseases != "0" ? "已选" : "无", "", ""};
  tableView()->reloadData();
}

// A missing person gives no rows, which is what lets typeCell use person() without a null check.
// The retest row is left out while the type is "N", because the type row already offers the first
// test.
int RelationsDetailViewController::numberOfRowsInSection(TableView&, int section) {
  auto who = person();
  if (!who) return 0;
  if (section == 0) return 2;
  return who->tizhi() == "N" ? 1 : 2;
}

// The type row holds two lines of text, from 13 to 43 and from 43 to 68, with the dot centred at
// 40, half of its 80.
std::optional<double> RelationsDetailViewController::heightForRowAtIndexPath(TableView&, IndexPath indexPath) {
  return indexPath.section == 0 && indexPath.row == 0 ? 80 : 45;
}

std::shared_ptr<TableViewCell> RelationsDetailViewController::cellForRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.section == 0 && indexPath.row == 0) return typeCell();
  // Section 0 has diseases below the type row; section 1 has profile, then retest.
  // didSelectRowAtIndexPath spells out the same layout by itself, so the two must be changed
  // together.
  return actionCell(indexPath.section == 0 ? kDiseases : indexPath.row == 0 ? kProfile : kRetest);
}

// The saved exam comes first, then the type stored with the person, and last the invitation to
// take a test. The letter also picks the dot's picture: "A" loads "ASPoint.png" and an untested
// person "NSPoint.png".
std::shared_ptr<TableViewCell> RelationsDetailViewController::typeCell() {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "TypeCell");
  cell->setSelectionStyle(TableViewCellSelectionStyle::Gray);
  cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
  auto who = person();
  std::string title, detail, dot;
  if (savedTizhi_.tizhi != "N") {
    title = Tizhi::tizhiNameByTizhi(savedTizhi_.tizhi).value_or("");
    detail = "点击查看详情";
    dot = savedTizhi_.tizhi;
  } else if (who->hasTizhi()) {
    title = Tizhi::tizhiNameByTizhi(who->tizhi()).value_or("");
    detail = "点击查看详情";
    dot = who->tizhi();
  } else {
    title = "尚未测试";
    detail = "点击开始测试";
    dot = "N";
  }
  cell->contentView()->addSubview(shadowedLabel({37, 13, 150, 30}, title, Font::named("Arial-BoldMT", 22), Color::black()));
  cell->contentView()->addSubview(shadowedLabel({37, 43, 250, 25}, detail, Font::named("Helvetica Neue", 16), kDarkGray));
  cell->contentView()->addSubview(centredPicture(dot + "SPoint.png", "point_highlighted.png", {23, 40}));
  return cell;
}

// The option number must be a valid index into the three lists, as no bounds are checked here.
std::shared_ptr<TableViewCell> RelationsDetailViewController::actionCell(std::size_t option) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "ActionCell");
  cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
  const std::string& icon = optionsIcons_[option];
  cell->contentView()->addSubview(centredPicture(icon + ".png", icon + "_active.png", {32, 21}));
  auto title = Label::withText({50, 0, 145, 45}, optionsTitle_[option], Font::named("Arial-BoldMT", 16), kDarkGray);
  title->setHighlightedTextColor(Color::white());
  cell->contentView()->addSubview(title);
  cell->detailTextLabel()->setText(optionsDetail_[option]);
  return cell;
}

void RelationsDetailViewController::didSelectRowAtIndexPath(TableView& tableView, IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto who = person();
  if (!who) return;
  if (indexPath.section == 0 && indexPath.row == 0) {
    // A person with a type goes to the result and one without goes straight into the test; neither
    // pops this screen if the test is quit.
    if (who->hasTizhi()) return showResult();
    return startTest(genderNumber(who->gender()), false);
  }
  auto nav = navigationController();
  if (!nav) return;
  if (indexPath.section == 0) return nav->pushViewController(std::make_shared<DiseaseSelectorViewController>(personData_), true);
  if (indexPath.row == 0) return nav->pushViewController(std::make_shared<EditRelationViewController>(personData_), true);
  startTest(genderNumber(who->gender()), false);
}

void RelationsDetailViewController::showResult() {
  auto who = person();
  auto nav = navigationController();
  if (!who || !nav) return;
  const std::string uid = std::to_string(uid_);
  // Members' exams are looked up by their rid, the user's by "-1", the same keys TTFinishTest
  // reads after saving.
  Tizhi exam = Tizhi::getRepresentTizhiByUID(uid, isRelation_ ? std::to_string(rid_) : "-1");
  const int gender = genderNumber(who->gender());
  // An exam that cannot be read back (none, or scores not of nine "code:score" pieces) shows
  // the person's type from the synthetic string and is reported.
  const bool readable = exam.tizhi != "N" && TizhiAnalyze::analyzeScoreString(exam.detail_score, gender);
  if (!readable) {
    platform::Analytics::shared().logError(kMissingScoresError, "tizhi:" + exam.tizhi + ",hasLocalChange:" +
                                                                    exam.hasLocalChange + ",uid:" + uid +
                                                                    ",rid:" + std::to_string(rid_));
    nav->pushViewController(std::make_shared<TizhiResult>(syntheticScoreString(who->tizhi()), gender), true);
    return;
  }
  nav->pushViewController(std::make_shared<TizhiResult>(exam.detail_score, gender), true);
}

// Hides the tab bar for the length of the test; both delegate callbacks post "showBlackTabBar" to
// bring it back, so a new way of ending the test has to do so too. autoPop is kept on the test
// itself, where TTDidQuitTest reads it.
void RelationsDetailViewController::startTest(int gender, bool autoPop) {
  post("hideBlackTabBar");
  auto test = std::make_shared<TizhiTest>();
  test->setGender(gender);
  test->setDelegate(weakSelf<RelationsDetailViewController>());
  test->setAutoPopParentViewController(autoPop);
  presentModalViewController(test, true);
}

void RelationsDetailViewController::pop() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The pop alert leaves the screen whichever button is pressed. For the start alert, button 1
// begins the test with the user's gender and autoPop on, so quitting it leaves this screen too;
// another button leaves at once. Other tags are ignored.
void RelationsDetailViewController::alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
  if (alertView.tag() == kPopTag) return pop();
  if (alertView.tag() == kStartTestTag) {
    if (buttonIndex == 1) return startTest(genderNumber(user_->gender()), true);
    pop();
  }
}

void RelationsDetailViewController::TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest&) {
  post("showBlackTabBar");
  dismissModalViewControllerAnimated(true);
  if (auto who = person()) {
    // The person gets the new type before saveTestResult receives that person, and savedTizhi_ is
    // read back only after the save so that it can reflect the new exam.
    who->setTizhi(result.tizhi);
    Tizhi::saveTestResult(result, *who);
    savedTizhi_ = Tizhi::getRepresentTizhiByUID(std::to_string(uid_), isRelation_ ? std::to_string(rid_) : "-1");
  }
  // Once a test is finished the warning is dropped, so quitting a later retest shows no alert.
  if (!quitTestAlertMessage_.empty()) quitTestAlertMessage_.clear();
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<TizhiResult>(result), true);
}

// With a message set, the pop waits for the alert: kPopTag makes alertViewClickedButtonAtIndex do
// it after the button press. Without a message there is nothing to wait for, and the screen is
// popped here if autoPop asks for it. Either way the test is dismissed and the tab bar returns.
void RelationsDetailViewController::TTDidQuitTest(TizhiTest& view) {
  const bool autoPop = view.autoPopParentViewController();
  if (!quitTestAlertMessage_.empty()) {
    showFamilyAlert("提示", quitTestAlertMessage_, "好", {}, weakSelf<RelationsDetailViewController>(),
                    autoPop ? kPopTag : 0);
    post("showBlackTabBar");
    dismissModalViewControllerAnimated(true);
    return;
  }
  if (autoPop) pop();
  post("showBlackTabBar");
  dismissModalViewControllerAnimated(true);
}

}  // namespace tavemo
