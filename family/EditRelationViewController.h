#pragma once
// The edit screen: changes the profile of the user or of a member. A member's gender is
// fixed; the user's changes only by taking the test again under the other gender.

#include "constitution/TizhiTest.h"
#include "family/RelationFormViewController.h"

namespace tavemo {

class EditRelationViewController : public RelationFormViewController, public TizhiTestDelegate {
 public:
  static constexpr int kGenderChangeTag = 10;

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
};

}  // namespace tavemo
