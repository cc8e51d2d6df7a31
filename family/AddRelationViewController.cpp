/*
 * Fills and saves a person through the form inherited from RelationFormViewController. Without
 * person data the constructor puts a fresh Relations object into the form; with it, the form works
 * on the given member or user and saves as an update. Choices gather in editInfo_ and reach the
 * person only in savePerson, which writes the database and then tells the delegate. Cancelling
 * tells the delegate too and writes nothing to the person.
 */
#include "family/AddRelationViewController.h"

#include "account/Relations.h"
#include "account/User.h"
#include "board/TavemoUtils.h"
#include "family/FamilyAlert.h"
#include "platform/render/Image.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/NavigationBar.h"

namespace tavemo {

using namespace platform::ui;

AddRelationViewController::AddRelationViewController(std::optional<PersonData> personData)
    : RelationFormViewController(personData.value_or(PersonData{})) {
  setTitle("添加新关系");
  if (personData) {
    isNew_ = false;
    isRelation_ = personData_.count("relation") != 0;
  } else {
    personData_["relation"] = std::make_shared<Relations>();
  }
}

AddRelationViewController::~AddRelationViewController() = default;

void AddRelationViewController::viewDidLoad() {
  provinces_ = TavemoUtils::getProvinceList(!isRelation_);
  // The user starts with kLocationEntry as both province and city, whereas a member starts with no
  // place chosen and only the kNoPlace text.
  if (!isRelation_) setPlace(TavemoUtils::kLocationEntry, TavemoUtils::kLocationEntry);
  else placeText_ = kNoPlace;
  if (auto nav = navigationController()) {
    nav->navigationBar()->setTintColor(Color::rgb(138, 174, 47));
    nav->navigationBar()->setBackgroundImage(platform::render::Image::named("header.png"));
  }
  RelationFormViewController::viewDidLoad();
  if (!isRelation_) preselectPlace(TavemoUtils::kLocationEntry, TavemoUtils::kLocationEntry);
}

std::shared_ptr<BarButtonItem> AddRelationViewController::leftButton() {
  return BarButtonItem::withTitle("取消", BarButtonItemStyle::Bordered,
                                  [weak = weakSelf<AddRelationViewController>()](BarButtonItem&) {
                                    if (auto self = weak.lock()) self->cancel();
                                  });
}

std::shared_ptr<TableViewCell> AddRelationViewController::genderCell() {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "GenderCell");
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  // The control is kept across cell rebuilds, so its handler is attached once and genderChosen can
  // read the selection from the member.
  if (!genderControl_) {
    genderControl_ = std::make_shared<SegmentedControl>(std::vector<std::string>{"男", "女"});
    genderControl_->setFrame({20, 8, 280, 44});
    genderControl_->addTarget(ControlEventValueChanged, [weak = weakSelf<AddRelationViewController>()](Control&) {
      if (auto self = weak.lock()) self->genderChosen();
    });
  }
  // An unset gender or "0" selects no segment; "2" selects segment 1 and any other value segment
  // 0.
  if (editInfo_.gender && *editInfo_.gender != "0")
    genderControl_->setSelectedSegmentIndex(*editInfo_.gender == "2" ? 1 : 0);
  cell->contentView()->addSubview(genderControl_);
  return cell;
}

void AddRelationViewController::genderChosen() {
  const int index = genderControl_->selectedSegmentIndex();
  // A negative index means that no segment is selected, so there is no gender to store.
  if (index < 0) return;
  // Segments count from 0 and stored genders from 1: the first segment gives "1", the second "2".
  editInfo_.gender = std::to_string(index + 1);
  // The warning appears once per form, at the first choice, and only for a member.
  if (isRelation_ && !isReminded_) {
    isReminded_ = true;
    showFamilyAlert("提示", kGenderWarning, "知道了");
  }
}

void AddRelationViewController::cancel() {
  closePickers();
  if (auto delegate = delegate_.lock()) delegate->ARQuit(*this);
}

// Expects a completely filled form: birthday, gender, city and province are dereferenced without a
// check, which is undefined for an empty optional.
void AddRelationViewController::savePerson(bool) {
  auto who = person();
  if (!who) return;
  const std::string birthday = dayText(*editInfo_.birthday);
  who->setName(nameField()->text());
  who->setBirthday(birthday);
  who->setGender(*editInfo_.gender);
  who->setCity(*editInfo_.city);
  who->setProvince(*editInfo_.province);
  PersonData saved;
  if (isRelation_) {
    auto member = std::dynamic_pointer_cast<Relations>(who);
    if (!member) return;
    member->setUid(User::currentLogInID());
    if (isNew_) {
      // The new member gets its rid before addToDB, so the stored record carries it.
      member->setRid(Relations::getNextRidCounter());
      member->addToDB();
      // A second save of the same form updates the member it just added.
      isNew_ = false;
    } else {
      member->updateDB(false);
    }
    saved["relation"] = member;
  } else {
    auto user = std::dynamic_pointer_cast<User>(who);
    if (!user) return;
    user->saveBasicUserInfoToDB();
    saved["user"] = user;
  }
  // Reached only after the database calls above; a person of the wrong type returns earlier and
  // the delegate hears nothing.
  if (auto delegate = delegate_.lock()) delegate->ARAddRelationSuccess(saved, *this);
}

}  // namespace tavemo
