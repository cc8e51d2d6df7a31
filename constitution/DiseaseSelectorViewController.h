#pragma once
// The disease picker: one row per catalogue disease, a checkmark on each chosen one. Every
// tap is saved at once on the person's row; there is no save button.

#include <memory>

#include "account/Person.h"
#include "constitution/Disease.h"
#include "constitution/DiseaseSelection.h"
#include "platform/ui/controllers/TableScreen.h"

namespace tavemo {

class DiseaseSelectorViewController : public platform::ui::TableScreen {
 public:
  // {"user": the user} or {"relation": a family member}.
  explicit DiseaseSelectorViewController(PersonData personData);
  ~DiseaseSelectorViewController() override;

  bool isRelation() const { return isRelation_; }
  const PersonData& personData() const { return personData_; }
  // Both filled when the view loads.
  const std::vector<std::string>& selectedDiseaseList() const { return selection_.selectedDiseaseList(); }
  const std::shared_ptr<const DiseaseDictionary>& diseaseList() const { return diseaseList_; }

  void viewDidLoad() override;

  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;

 private:
  std::shared_ptr<Person> person() const;
  void save();

  PersonData personData_;
  bool isRelation_ = false;
  std::shared_ptr<const DiseaseDictionary> diseaseList_ = std::make_shared<const DiseaseDictionary>();
  DiseaseSelection selection_{""};
};

}  // namespace tavemo
