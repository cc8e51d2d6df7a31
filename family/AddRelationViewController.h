#pragma once
// The add screen: a new family member, or the missing profile of the user or of a member.
// Presented modally inside its own navigation controller; its delegate dismisses it.

#include <memory>
#include <optional>

#include "family/AddRelationDelegate.h"
#include "family/RelationFormViewController.h"
#include "platform/ui/controls/SegmentedControl.h"

namespace tavemo {

class AddRelationViewController : public RelationFormViewController {
 public:
  static constexpr const char* kGenderWarning = "性别选择后不可修改，请认真选择！";

  // Nothing: a new member.
  explicit AddRelationViewController(std::optional<PersonData> personData);
  ~AddRelationViewController() override;

  bool isNew() const { return isNew_; }
  void setIsNew(bool isNew) { isNew_ = isNew; }
  bool isReminded() const { return isReminded_; }
  // Not retained.
  void setDelegate(std::weak_ptr<AddRelationDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<platform::ui::SegmentedControl>& genderControl() const { return genderControl_; }

  void cancel();

  void viewDidLoad() override;

 protected:
  std::shared_ptr<platform::ui::TableViewCell> genderCell() override;
  double genderRowHeight() const override { return 60; }
  std::shared_ptr<platform::ui::BarButtonItem> leftButton() override;
  void savePerson(bool quiet) override;

 private:
  void genderChosen();

  bool isNew_ = true;
  bool isReminded_ = false;
  std::weak_ptr<AddRelationDelegate> delegate_;
  std::shared_ptr<platform::ui::SegmentedControl> genderControl_;
};

}  // namespace tavemo
