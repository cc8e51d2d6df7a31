#pragma once
// The first three sections of a food or recipe screen's table: a summary of whom the advice
// serves, which opens into one tick-box row per person who can be chosen (and a row naming who
// cannot), and a confirm button that saves the choice and tells the owner.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/User.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TableViewCell.h"

namespace tavemo {

class PeoplePickerDelegate {
 public:
  virtual ~PeoplePickerDelegate() = default;
  virtual void peoplePickerConfirm() {}
  virtual std::shared_ptr<platform::ui::TableView> getTableView() = 0;
};

// The row of one person: tick box, name and constitution.
class CheckBoxTableViewCell : public platform::ui::TableViewCell {
 public:
  CheckBoxTableViewCell();
  const std::shared_ptr<platform::ui::Button>& checkBox() const { return checkBox_; }
  const std::shared_ptr<platform::ui::Label>& content() const { return content_; }
  const std::shared_ptr<platform::ui::Label>& subContent() const { return subContent_; }

 private:
  std::shared_ptr<platform::ui::Button> checkBox_;
  std::shared_ptr<platform::ui::Label> content_;
  std::shared_ptr<platform::ui::Label> subContent_;
};

class PeoplePickerDataSource {
 public:
  static constexpr int kSections = 3;
  static constexpr const char* kCloseScene = "closeScene";
  static constexpr const char* kCheckboxSelected = "checkboxSelected";

  explicit PeoplePickerDataSource(std::weak_ptr<PeoplePickerDelegate> delegate);

  bool isShowed() const { return isShowed_; }
  void open();
  void close();

  int numberOfSectionsInPeoplePicker() const { return kSections; }
  int numberOfRowsInSection(int section) const;
  double heightForRowAtIndexPath(platform::ui::IndexPath indexPath) const;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::IndexPath indexPath);
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath);

  void doConfirm();
  void guideClose();
  void peopleSelected();
  void updateBelovedToDB();
  std::string getBeLovedPeopleText() const;
  int getBelovedPeopleCount() const;
  void refreshRequestUserInfoString();
  // "1,tizhi[,diseases]" per person, joined by ".".
  static std::string requestString(const std::vector<PersonInfo>& people);
  // The names joined by "，", the last joint read as "and", inside the missing-people text.
  static std::string missingPeopleText(const std::vector<std::string>& names);
  // The constitution name, then the diseases' names when there are any.
  static std::string personDetail(const Person& person);

  const std::string& stringForRequest() const { return stringForRequest_; }
  void setBeLovedForWhat(std::string text) { beLovedForWhat_ = std::move(text); }
  const std::vector<std::shared_ptr<Person>>& availableList() const { return availableList_; }
  const std::vector<std::shared_ptr<Person>>& notAvailableList() const { return notAvailableList_; }
  const std::shared_ptr<platform::ui::Button>& confirmButton() const { return peoplePickerConfirm_; }
  // The new user sees the invitation to the test instead of the people.
  bool showsGuide() const { return guide_; }

 private:
  bool isSelected(const Person& person) const;
  void reloadOwnerSections(bool opening);
  std::shared_ptr<platform::ui::Button> makeButton(const std::string& titleKey) const;

  std::weak_ptr<PeoplePickerDelegate> delegate_;
  bool isShowed_ = false;
  bool guide_ = false;
  std::shared_ptr<User> user_;
  std::vector<std::shared_ptr<Person>> availableList_;
  std::vector<std::shared_ptr<Person>> notAvailableList_;
  std::vector<std::shared_ptr<Person>> selectedItems_;
  std::string guideText_;
  std::map<int, std::shared_ptr<CheckBoxTableViewCell>> cells_;
  std::shared_ptr<platform::ui::Label> beLovedPeopleLabel_;
  std::shared_ptr<platform::ui::Button> peoplePickerConfirm_;
  std::string stringForRequest_;
  std::string beLovedForWhat_;
};

}  // namespace tavemo
