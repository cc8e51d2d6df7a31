#pragma once
// What the add and edit screens share: the four-row form (name, gender, birthday, city), the
// birthday and place pickers sliding up from the bottom, and the save checks. Subclasses
// give the gender row and store the person.

#include <memory>
#include <string>
#include <vector>

#include "account/Person.h"
#include "family/RelationForm.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/TableScreen.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/TextField.h"

namespace tavemo {

class RelationFormViewController : public platform::ui::TableScreen,
                                   public platform::ui::TextFieldDelegate,
                                   public platform::ui::PickerViewDataSource,
                                   public platform::ui::PickerViewDelegate,
                                   public platform::ui::AlertViewDelegate {
 public:
  static constexpr const char* kQuietSave = "noNeedSubmit";
  static constexpr const char* kNoPlace = "点击设置";
  static constexpr const char* kNoBirthday = "点击选择";
  static constexpr const char* kDoneChoosing = "完成选择";
  static constexpr double kSlideDuration = 0.3;

  explicit RelationFormViewController(PersonData personData);
  ~RelationFormViewController() override;

  const PersonData& personData() const { return personData_; }
  bool isRelation() const { return isRelation_; }
  void setIsRelation(bool isRelation) { isRelation_ = isRelation; }
  const EditInfo& editInfo() const { return editInfo_; }
  const std::string& nameTitle() const { return nameTitle_; }
  void setNameTitle(std::string title) { nameTitle_ = std::move(title); }
  const std::string& namePlaceHolder() const { return namePlaceHolder_; }
  void setNamePlaceHolder(std::string text) { namePlaceHolder_ = std::move(text); }
  const std::string& submitTitle() const { return submitTitle_; }
  void setSubmitTitle(std::string title) { submitTitle_ = std::move(title); }
  const std::string& birthdayText() const { return birthdayText_; }
  const std::string& placeText() const { return placeText_; }
  const std::vector<std::string>& provinces() const { return provinces_; }

  const std::shared_ptr<platform::ui::TextField>& nameField() const { return nameField_; }
  const std::shared_ptr<platform::ui::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<platform::ui::PickerView>& placePicker() const { return placePicker_; }
  bool isDatePickerOpen() const { return datePickerOpen_; }
  bool isPlacePickerOpen() const { return placePickerOpen_; }

  // The save button's action; `quiet` for the Return key and both "完成选择" buttons.
  void submit(bool quiet);
  void openDatePicker();
  void openPlacePicker();
  // "完成选择": closes the open picker, then tries a quiet save.
  void doneChoosing();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override { return 4; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                                platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  // Typing or pasting never brings in a character the server would not store.
  bool textFieldShouldChangeCharacters(platform::ui::TextField& field, platform::ui::TextRange range,
                                       const std::string& replacement) override;

  int numberOfComponentsInPickerView(platform::ui::PickerView& picker) override { return 2; }
  int numberOfRowsInComponent(platform::ui::PickerView& picker, int component) override;
  std::string titleForRow(platform::ui::PickerView& picker, int row, int component) override;
  void didSelectRow(platform::ui::PickerView& picker, int row, int component) override;

 protected:
  enum Row { kNameRow = 0, kGenderRow = 1, kBirthdayRow = 2, kPlaceRow = 3 };

  std::shared_ptr<Person> person() const;
  virtual std::shared_ptr<platform::ui::TableViewCell> genderCell() = 0;
  virtual double genderRowHeight() const { return 45; }
  virtual void didSelectGenderRow() {}
  // The left button while no picker is open; nothing keeps the back button.
  virtual std::shared_ptr<platform::ui::BarButtonItem> leftButton() { return nullptr; }
  // Called after the checks passed.
  virtual void savePerson(bool quiet) = 0;
  // The rid the duplicate check leaves out.
  std::string ownRid() const;
  void setPlace(const std::string& province, const std::string& city);
  void reloadRow(int row);
  // The right button shows the save title, or "完成选择" while a picker is open.
  void setupNavigationButtons();
  // Preselects the stored province and city in the place picker; a place the data lacks
  // is kept as it is.
  void preselectPlace(const std::string& province, const std::string& city);

  PersonData personData_;
  bool isRelation_ = true;
  EditInfo editInfo_;
  std::string nameTitle_ = "称呼：";
  std::string namePlaceHolder_ = "输入姓名或称呼，如：妈妈";
  std::string userNickText_;
  std::string birthdayText_ = kNoBirthday;
  std::string placeText_;
  std::string submitTitle_ = "确定";
  std::vector<std::string> provinces_;
  // Whether the city column lists the cities of the province row chosen.
  bool showsCitiesBeforeChoice_ = true;
  bool provinceChosen_ = false;
  TimePoint initialDate_;

  // Slides away whichever picker is open; nothing is saved.
  void closePickers();

 private:
  void slide(const std::shared_ptr<platform::ui::View>& picker, bool up);
  void pickerOpened(bool open);
  std::vector<std::string> cityRows() const;
  void showBirthday();

  std::shared_ptr<platform::ui::TextField> nameField_;
  std::shared_ptr<platform::ui::DatePicker> datePicker_;
  std::shared_ptr<platform::ui::PickerView> placePicker_;
  bool datePickerOpen_ = false;
  bool placePickerOpen_ = false;
};

}  // namespace tavemo
