#pragma once
// The family list: an add row, then the user and every member with their constitution type.
// Until the user has entered a birthday and taken the test, members can be neither added nor
// opened; the three flags saying where the user stands are recomputed on every appearance.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "account/User.h"
#include "family/AddRelationDelegate.h"
#include "platform/ui/controllers/TableScreen.h"

namespace tavemo {

class RelationsViewController : public platform::ui::TableScreen, public AddRelationDelegate {
 public:
  static constexpr const char* kTestFirstTitle = "请先完成体质测试";
  static constexpr const char* kTestFirstMessage = "安和记是为你量身打造的应用，需要完成自己的体质测试，才能正常使用。";
  static constexpr const char* kProfileFirstTitle = "请先完善自己的信息";

  RelationsViewController();
  ~RelationsViewController() override;

  const std::shared_ptr<User>& user() const { return user_; }
  bool isNew() const { return isNew_; }
  bool isNewButNotTested() const { return isNewButNotTested_; }
  bool isNewButTested() const { return isNewButTested_; }
  // Members in the order of the rows below the user's.
  const std::vector<std::shared_ptr<Relations>>& members() const { return members_; }

  void addRelation();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfSectionsInTableView(platform::ui::TableView& tableView) override { return 2; }
  int numberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& tableView,
                                                                     platform::ui::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return 50;
  }
  void didSelectRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
  bool canEditRowAtIndexPath(platform::ui::TableView& tableView, platform::ui::IndexPath indexPath) override;
  void commitEditingStyle(platform::ui::TableView& tableView, platform::ui::TableViewCellEditingStyle style,
                          platform::ui::IndexPath indexPath) override;

  void ARAddRelationSuccess(const PersonData& personData, AddRelationViewController& view) override;
  void ARQuit(AddRelationViewController& view) override;

 private:
  void reload();
  void selectMember(const std::shared_ptr<Relations>& member);
  void selectUser();
  void presentForm(PersonData personData, bool isRelation, const std::string& nameTitle,
                   const std::string& namePlaceHolder);
  void goBack();
  void push(const std::shared_ptr<platform::ui::ViewController>& screen, bool animated);

  std::shared_ptr<User> user_;
  std::vector<std::shared_ptr<Relations>> members_;
  std::map<std::string, std::string> unsynced_;  // person's rid ("-1": the user) → the server's refusal
  bool isNew_ = false;
  bool isNewButNotTested_ = false;
  bool isNewButTested_ = false;
  platform::ui::Color normalBackground_ = platform::ui::Color::white();
};

}  // namespace tavemo
