#pragma once
// Changing the address of the signed-in account: the current one shown in the first row,
// then the new one (the app's e-mail form) and the password. The stored address follows; the
// login stays.

#include "account/AccountChangeViewController.h"

namespace tavemo {

class ChangeEmailViewController : public AccountChangeViewController {
 public:
  ChangeEmailViewController();

  static constexpr int kCurrentEmailTag = 1201;

  const std::shared_ptr<platform::ui::TextField>& passwordField() const { return field(1); }

  void viewDidLoad() override;
  void submit() override;

  // The current address's row above the form's own.
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;

 protected:
  void changeDone(const Json& answer) override;

 private:
  std::shared_ptr<platform::ui::TableViewCell> currentCell_;
};

}  // namespace tavemo
