/*
 * Edits an existing member or user in the inherited form. The constructor copies the stored values
 * into editInfo_ and the display texts, and savePerson writes them back. Gender follows its own
 * path: a missing one is picked in an alert, a member's chosen one is fixed, and a user's can
 * change only by taking the constitution test again. That change is stored as soon as the test
 * finishes, not when the form is saved.
 */
#include "family/EditRelationViewController.h"

#include "account/Relations.h"
#include "account/User.h"
#include "board/TavemoUtils.h"
#include "constitution/Tizhi.h"
#include "family/AddRelationViewController.h"
#include "family/FamilyAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/NavigationController.h"

namespace tavemo {

using namespace platform::ui;

namespace {
void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }
std::string genderName(const std::string& gender) { return gender == "1" ? "男" : "女"; }
const char* const kGenderChoices[] = {"男", "女"};  // alert buttons 1 and 2, stored as "1" and "2"
}  // namespace

EditRelationViewController::EditRelationViewController(PersonData personData)
    : RelationFormViewController(std::move(personData)) {
  // Reads the member personData_, because the parameter has already been moved into the base
  // class.
  isRelation_ = personData_.count("relation") != 0;
  submitTitle_ = "完成";
  nameTitle_ = isRelation_ ? "称呼：" : "名字：";
  auto who = person();
  std::string title = "修改信息";
  if (who && isRelation_) {
    const std::string birthday = who->birthday();
    // The conditional covers the whole && expression: only a member with type "N" and a birthday
    // of "" or "0" gets the title for completing the profile, and any other member's title is the
    // name.
    title = who->tizhi() == "N" && (birthday.empty() || birthday == "0") ? "完善信息" : who->name();
  }
  setTitle(title);
  if (!who) return;
  userNickText_ = who->name();
  // A birthday that is not a "yyyyMMdd" day is left unset rather than read as some other date.
  const std::string birthday = who->birthday();
  // Anything shorter than the eight characters of a full day, such as "0", is not parsed at all.
  if (birthday.size() > 7)
    if (auto day = parseDay(birthday)) {
      // The value to save, the picker's start date and the shown text are set together so that
      // they agree.
      editInfo_.birthday = *day;
      initialDate_ = *day;
      birthdayText_ = RelationForm::birthdayText(*day);
    }
  // Any other stored value leaves the gender unset instead of being shown as one of the two.
  if (who->gender() == "1" || who->gender() == "2") editInfo_.gender = who->gender();
  std::string province = who->province(), city = who->city();
  // Province and city count only as a pair: if either is missing, both are replaced. A member then
  // gets empty strings and the kNoPlace text, a user gets kLocationEntry for both.
  if (province.empty() || city.empty()) {
    province = city = isRelation_ ? "" : TavemoUtils::kLocationEntry;
  }
  editInfo_.province = province;
  editInfo_.city = city;
  placeText_ = province.empty() ? kNoPlace : RelationForm::placeText(province, city);
}

EditRelationViewController::~EditRelationViewController() = default;

void EditRelationViewController::viewDidLoad() {
  provinces_ = TavemoUtils::getProvinceList(!isRelation_);
  showsCitiesBeforeChoice_ = false;
  RelationFormViewController::viewDidLoad();
  // Runs after the constructor has settled both values, so the pickers start from the same place
  // as the shown text.
  preselectPlace(editInfo_.province.value_or(""), editInfo_.city.value_or(""));
}

std::shared_ptr<TableViewCell> EditRelationViewController::genderCell() {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "GenderCell");
  cell->textLabel()->setText("性别：");
  if (genderToChoose()) {
    // Marked as the form's missing field: the save refuses the form until it is chosen.
    cell->detailTextLabel()->setText(kGenderMissing);
    cell->detailTextLabel()->setTextColor(Color{0.8, 0.1, 0.1, 1});
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
  cell->detailTextLabel()->setText(genderName(editInfo_.gender.value_or("")));
  if (isRelation_) {
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  } else {
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
  }
  return cell;
}

// A missing gender is handled first and for both kinds of person, before the check that makes a
// member's gender read-only. What remains is a user with a gender, who is warned that changing it
// means a new test.
void EditRelationViewController::didSelectGenderRow() {
  if (genderToChoose()) {
    showFamilyAlert("选择性别", AddRelationViewController::kGenderWarning, "取消",
                    {std::begin(kGenderChoices), std::end(kGenderChoices)}, weakSelf<EditRelationViewController>(),
                    kGenderChoiceTag);
    return;
  }
  if (isRelation_) return;
  const bool male = editInfo_.gender.value_or("") == "1";
  // The single choice names the opposite gender: a stored "1" offers 女.
  showFamilyAlert("提示", "修改性别需重新进行体质测试，请认真选择。", "取消", {male ? "修改为：女" : "修改为：男"},
                  weakSelf<EditRelationViewController>(), kGenderChangeTag);
}

void EditRelationViewController::alertViewClickedButtonAtIndex(AlertView& alertView, int buttonIndex) {
  // Button numbers match the stored codes, so button 2 (女) stores "2"; the range check leaves out
  // the cancel button, and the choice reaches the person only on save.
  if (alertView.tag() == kGenderChoiceTag && buttonIndex >= 1 && buttonIndex <= 2) {
    editInfo_.gender = std::to_string(buttonIndex);
    reloadRow(kGenderRow);
    return;
  }
  if (alertView.tag() != kGenderChangeTag || buttonIndex != 1) return;
  auto test = std::make_shared<TizhiTest>();
  // The test is taken for the new gender, so "1" passes 2 and anything else passes 1. editInfo_
  // keeps the old gender until the test is finished.
  test->setGender(editInfo_.gender.value_or("") == "1" ? 2 : 1);
  test->setDelegate(weakSelf<EditRelationViewController>());
  post("hideBlackTabBar");
  presentModalViewController(test, true);
}

void EditRelationViewController::TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest&) {
  post("showBlackTabBar");
  dismissModalViewControllerAnimated(true);
  showFamilyAlert("性别已修改成功", "轻按右上角的完成后，去看看新的测试结果吧。", "好");
  auto user = std::dynamic_pointer_cast<User>(person());
  // Only a user is updated from a test result; for anyone else nothing is stored.
  if (!user) return;
  // Gender and type are set on the user before both saves, so the basic record and the test result
  // are written from the same updated user.
  user->setGender(result.gender);
  user->setTizhi(result.tizhi);
  user->saveBasicUserInfoToDB();
  Tizhi::saveTestResult(result, *user);
  // Brings the form in line with the stored user before the gender row is redrawn.
  editInfo_.gender = result.gender;
  reloadRow(kGenderRow);
}

void EditRelationViewController::TTDidQuitTest(TizhiTest&) {
  // Neither the user nor editInfo_ has been touched at this point, so the old gender stays in
  // force.
  showFamilyAlert("未完成性别修改", "如修改性别，需重新测试体质。", "知道了");
  post("showBlackTabBar");
  dismissModalViewControllerAnimated(true);
}

void EditRelationViewController::savePerson(bool quiet) {
  auto who = person();
  if (!who) return;
  who->setName(nameField()->text());
  // The form has to be complete here, as the optionals are dereferenced unchecked.
  who->setBirthday(dayText(*editInfo_.birthday));
  who->setCity(*editInfo_.city);
  who->setProvince(*editInfo_.province);
  if (isRelation_) {
    auto member = std::dynamic_pointer_cast<Relations>(who);
    if (!member) return;
    member->setUid(User::currentLogInID());
    // Only a member's gender is written from the form; a user's was already stored by
    // TTFinishTest.
    member->setGender(*editInfo_.gender);
    member->updateDB(false);
  } else if (auto user = std::dynamic_pointer_cast<User>(who)) {
    user->saveBasicUserInfoToDB();
  }
  // A quiet save stores the same data but leaves the screen open.
  if (!quiet)
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace tavemo
