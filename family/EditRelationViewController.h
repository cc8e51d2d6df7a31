#pragma once
// The edit screen: changes the profile of the user or of a member. A member's gender is
// fixed once chosen (one stored without it is chosen here, once); the user's changes only by
// taking the test again under the other gender.

#include "constitution/TizhiTest.h"
#include "family/RelationFormViewController.h"

namespace tavemo {

class EditRelationViewController : public RelationFormViewController, public TizhiTestDelegate {
 public:
  static constexpr int kGenderChangeTag = 10;
  static constexpr int kGenderChoiceTag = 11;
  // The gender row of a member stored without a gender, until one is chosen.
  static constexpr const char* kGenderMissing = "点击选择";

  explicit EditRelationViewController(PersonData personData);
  ~EditRelationViewController() override;

  void viewDidLoad() override;

  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alertView, int buttonIndex) override;
  void TTFinishTest(const TizhiAnalyzeResult& result, TizhiTest& view) override;
  void TTDidQuitTest(TizhiTest& view) override;

 protected:
  std::shared_ptr<platform::ui::TableViewCell> genderCell() override;
  void didSelectGenderRow() override;
  void savePerson(bool quiet) override;

 private:
  // A member whose stored gender is neither "1" nor "2" and who has not been given one here.
  bool genderToChoose() const { return isRelation_ && !editInfo_.gender; }
};

}  // namespace tavemo
