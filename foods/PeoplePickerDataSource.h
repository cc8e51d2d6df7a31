#pragma once
// The first three sections of a food or recipe screen's table: a summary of whom the advice
// serves, which opens into one tick-box row per person who can be chosen (and a row naming who
// cannot), and a confirm button that saves the choice and tells the owner. Which rows there
// are and what they say is PeoplePickerRows'; this draws them and handles the taps.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foods/PeoplePickerRows.h"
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
  static constexpr int kSections = PeoplePickerRows::kSections;
  static constexpr const char* kCloseScene = "closeScene";
  static constexpr const char* kCheckboxSelected = "checkboxSelected";

  explicit PeoplePickerDataSource(std::weak_ptr<PeoplePickerDelegate> delegate);

  bool isShowed() const { return rows_.isOpen(); }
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
  // The ticked boxes among the person rows made so far.
  int getBelovedPeopleCount() const;

  const std::string& stringForRequest() const { return rows_.userInfo(); }
  void setBeLovedForWhat(std::string text) { rows_.setForWhat(std::move(text)); }
  const std::vector<std::shared_ptr<Person>>& availableList() const { return rows_.available(); }
  const std::vector<std::shared_ptr<Person>>& notAvailableList() const { return rows_.notAvailable(); }
  const std::shared_ptr<platform::ui::Button>& confirmButton() const { return peoplePickerConfirm_; }
  bool showsGuide() const { return rows_.showsGuide(); }

 private:
  std::shared_ptr<platform::ui::TableViewCell> personCell(int index);
  void reloadOwnerSections(bool opening);
  std::shared_ptr<platform::ui::Button> makeButton(const std::string& titleKey) const;

  std::weak_ptr<PeoplePickerDelegate> delegate_;
  PeoplePickerRows rows_;
  std::map<int, std::shared_ptr<CheckBoxTableViewCell>> cells_;
  std::shared_ptr<platform::ui::Label> beLovedPeopleLabel_;
  std::shared_ptr<platform::ui::Button> peoplePickerConfirm_;
};

}  // namespace tavemo
